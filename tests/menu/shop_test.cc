// The chat and emoji shop: the coin amount form, the coins label, the items' data and owned state, and the
// purchase — refused with too few coins, exact price to zero, and never losing coins or granting a pack
// without paying when the backend does not store the write.
#include <gtest/gtest.h>

#include "core/static_game_variables_controller.h"
#include "menu/chat_shop_controller.h"
#include "menu/coins_format.h"
#include "menu/emoji_shop_controller.h"
#include "menu/update_coins_frame_value.h"
#include "menu_fixture.h"

namespace td {
namespace {

using namespace menu_test;

// Checks how coin amounts are written, then buys chat and emoji packs against a backend that can
// refuse. A purchase compares the record's coins with the price, takes the coins and marks the
// pack owned on the device at once, and sends both in one write. A failed answer reverses this on
// the device and sends a second write with the restored values. In ShopTest, open() must run first
// because it makes the device; then item() builds a shop item, act() runs the purchase and tick()
// lets the answer arrive.
TEST(CoinsFormat, GroupsOfThreeWithSpacesAndAtLeastTwoDigits) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "00"},          {5, "05"},         {7, "07"},           {42, "42"},          {999, "999"},
      {1000, "1 000"},    {5000, "5 000"},   {250000, "250 000"}, {1000000, "1 000 000"},
      {-5, "-05"},        {-1500, "-1 500"}, {2147483647, "2 147 483 647"},
      {INT64_MIN, "-9 223 372 036 854 775 808"},
  };
  // The sign is not a digit, so -5 becomes -05. INT64_MIN checks an amount whose positive value
  // does not fit in int64_t, where plain negation would overflow.
  for (auto [amount, text] : cases) EXPECT_EQ(formatCoins(amount), text) << amount;
}

class ShopTest : public ::testing::Test {
 protected:
  std::unique_ptr<MenuDevice> device;
  SceneObject* notEnough = nullptr;
  SceneObject* failed = nullptr;

  void open(const Changes& record) {
    device = std::make_unique<MenuDevice>(record);
    App::Scope scope(device->app);
    notEnough = &device->app.scenes().CreateRoot("NotEnoughCoinsDialog");
    notEnough->SetActive(false);
    // A purchase with too few coins finds its dialog through GameManager, while the failure dialog
    // is handed to the item itself.
    GameManager::Instance().dialog = notEnough;
    failed = &device->app.scenes().CreateRoot("PurchaseFailedDialog");
    failed->SetActive(false);
  }
  // Wires the parts both kinds of item use and leaves out chatName, bubbles and parent, which
  // fillData can do without. fillData is called last because it writes to the button and texts.
  template <class Item>
  Item& item(int index) {
    App::Scope scope(device->app);
    SceneObject& o = device->app.scenes().CreateRoot("Item" + std::to_string(index));
    Item& it = o.AddComponent<Item>();
    SceneObject& buy = o.AddChild("Buy");
    it.button = &buy.AddComponent<Button>();
    it.buttonText = &buy.AddComponent<Text>(ShopItemController::kBuyText);
    it.priceText = &o.AddChild("Price").AddComponent<Text>();
    it.purchaseFailedDialog = failed;
    it.fillData(index);
    return it;
  }
  void act(const std::function<void()>& fn) {
    App::Scope scope(device->app);
    fn();
  }
};

TEST_F(ShopTest, ItemsShowPriceNamePhrasesAndOwnedStateFromTheRecord) {
  // An owned pack is stored as ;'n', so packs 1 and 3 are owned here.
  open({{"Coins", "100"}, {"Chats", ";'1';'3'"}, {"Emoji", ""}});
  for (int i = 0; i < 6; ++i) {
    App::Scope scope(device->app);
    SceneObject& o = device->app.scenes().CreateRoot("Chat" + std::to_string(i));
    auto& it = o.AddComponent<ChatShopController>();
    it.button = &o.AddChild("Buy").AddComponent<Button>();
    it.buttonText = &it.button->gameObject().AddComponent<Text>(ShopItemController::kBuyText);
    it.priceText = &o.AddChild("Price").AddComponent<Text>();
    it.chatName = &o.AddChild("Name").AddComponent<Text>();
    for (int k = 0; k < 6; ++k) {
      SceneObject& bubble = o.AddChild("Bubble");
      bubble.AddChild("Text").AddComponent<Text>();
      it.bubbles.emplace_back(&bubble);
    }
    it.fillData(i);
    const bool owned = i == 1 || i == 3;
    EXPECT_EQ(it.buttonText->text, owned ? "Owned" : "Buy") << i;
    EXPECT_EQ(it.button->interactable, !owned) << i;
    if (i == 1) {
      EXPECT_EQ(it.chatName->text, "Emoticons");
      EXPECT_EQ(it.priceText->text, "5 000");
      EXPECT_EQ(it.bubbles[5]->children().front()->GetComponent<Text>()->text, ":|");
    }
  }
  // A player owning no emoji pack sees every emoji item's button clickable.
  EXPECT_TRUE(item<EmojiShopController>(0).button->interactable);
}

TEST_F(ShopTest, EmojiPackZeroShowsTheSecondBlockOfTheTableNeverTheFreeSet) {
  open({{"Coins", "100"}, {"Emoji", ""}});
  App::Scope scope(device->app);
  auto& vars = device->app.scenes().CreateRoot(StaticGameVariablesController::kObjectName)
                   .AddComponent<StaticGameVariablesController>();
  // 72 pictures make six blocks of 12. Entries 0 to 11 are the free set, so pack 0 starts at 12
  // and ends at 23.
  for (int i = 0; i < 72; ++i) vars.emoji.push_back(namedPicture("emoji_" + std::to_string(i)));
  SceneObject& o = device->app.scenes().CreateRoot("EmojiItem");
  auto& it = o.AddComponent<EmojiShopController>();
  it.parent = &o.AddChild("Preview");
  it.fillData(0);
  ASSERT_EQ(it.parent->children().size(), 12u);
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(it.parent->children()[k]->GetComponent<Image>()->sprite, vars.emoji[12 + k]) << k;
}

// 999 is one coin below the price, the closest refusal to the limit.
TEST_F(ShopTest, TooFewCoinsShowTheDialogAndChangeNothing) {
  open({{"Coins", "999"}, {"Chats", ""}});
  auto& chat = item<ChatShopController>(0);  // 1 000 coins
  act([&] { chat.buyChat(); });
  device->tick();
  EXPECT_TRUE(notEnough->activeSelf());
  EXPECT_TRUE(device->backend->writes.empty());
  EXPECT_EQ(device->local("Coins"), "999");
  EXPECT_EQ(chat.buttonText->text, "Buy");
}

TEST_F(ShopTest, ExactPriceBuysWithOneWriteAndLeavesZeroShownAsZero) {
  open({{"Coins", "1000"}, {"Chats", ""}, {"Emoji", ""}});
  act([&] {
    SceneObject& label = device->app.scenes().CreateRoot("CoinsLabel");
    label.AddComponent<Text>("0");
    label.AddComponent<UpdateCoinsFrameValue>();
  });
  device->tick(0.25);
  auto* label = device->app.scenes().Find("CoinsLabel")->GetComponent<Text>();
  EXPECT_EQ(label->text, "1 000");
  // This pack costs 1 000, so the balance equals the price: that is enough, and 0 remains.
  auto& emoji = item<EmojiShopController>(0);
  act([&] { emoji.buyEmoji(); });
  EXPECT_EQ(emoji.buttonText->text, "Owned");  // at once
  EXPECT_FALSE(emoji.button->interactable);
  device->tick(0.25);
  ASSERT_EQ(device->backend->writes.size(), 1u);
  EXPECT_EQ(device->backend->writes[0], (Changes{{"Coins", "0"}, {"Emoji", ";'0'"}}));
  EXPECT_EQ(device->backend->stored["Coins"], "0");
  // formatCoins(0) gives 00, so the label must treat zero on its own.
  EXPECT_EQ(label->text, "0");
  EXPECT_FALSE(notEnough->activeSelf());
}

TEST_F(ShopTest, AWriteTheBackendRefusesGivesTheCoinsBackAndTheButtonAgain) {
  open({{"Coins", "6000"}, {"Chats", ";'2'"}});
  device->backend->refuseWrites = true;
  auto& chat = item<ChatShopController>(1);  // 5 000 coins
  act([&] { chat.buyChat(); });
  // The coins are gone before the answer: 6000 - 5000 = 1000.
  EXPECT_EQ(device->local("Coins"), "1000");
  device->tick();
  // Back to what it was, on the device and (by the write that follows) on the backend.
  EXPECT_EQ(device->local("Coins"), "6000");
  EXPECT_EQ(device->local("Chats"), ";'2'");
  EXPECT_EQ(chat.buttonText->text, "Buy");
  EXPECT_TRUE(chat.button->interactable);
  EXPECT_TRUE(failed->activeSelf());
  EXPECT_EQ(device->backend->stored, (Changes{{"Coins", "6000"}, {"Chats", ";'2'"}}));
  ASSERT_EQ(device->backend->writes.size(), 2u);
  // The second write repeats the old values because an error does not prove that the first was not
  // stored. It is refused as well, which leaves stored untouched.
  EXPECT_EQ(device->backend->writes[1], (Changes{{"Coins", "6000"}, {"Chats", ";'2'"}}));

}

TEST_F(ShopTest, CoinsWonWhileARefusedPurchaseWasOnItsWayStay) {
  open({{"Coins", "6000"}, {"Chats", ";'2'"}});
  device->backend->refuseWrites = true;
  auto& chat = item<ChatShopController>(1);
  act([&] {
    chat.buyChat();
    // Won before the refusal arrives: 6000 - 5000 + 250 = 1250, and returning the price makes
    // 6250. Putting back the old balance of 6000 would lose the 250.
    addCoinsRequest(250);
  });
  device->tick();
  EXPECT_EQ(device->local("Coins"), "6250");
  EXPECT_EQ(device->local("Chats"), ";'2'");
}

TEST_F(ShopTest, AWriteStoredButAnsweredAsFailedIsUndoneOnTheBackendToo) {
  open({{"Coins", "6000"}, {"Chats", ""}});
  // The backend reads the flag when a write is asked for. The purchase leaves 5000 coins and ;'0'
  // in stored and then reports an error; the undo write must bring back 6000 and the empty list.
  device->backend->failAfterStoring = true;
  auto& chat = item<ChatShopController>(0);
  act([&] { chat.buyChat(); });
  device->tick();
  device->backend->failAfterStoring = false;
  device->tick();
  EXPECT_EQ(device->backend->stored, (Changes{{"Coins", "6000"}, {"Chats", ""}}));
  EXPECT_EQ(device->local("Coins"), "6000");
  EXPECT_EQ(chat.buttonText->text, "Buy");
}

}  // namespace
}  // namespace td
