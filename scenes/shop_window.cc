// The shop window of the menu scene: three tabs (coins, emoji packs, chat packs), the pack lists and the
// purchase-failed dialog.
#include <fmt/format.h>

#include "core/static_strings.h"
#include "menu/add_pack_items.h"
#include "menu/change_store_tabs_color.h"
#include "menu/coins_format.h"
#include "menu/init_menu_script.h"
#include "menu/update_coins_frame_value.h"
#include "menu/window_transition_controller.h"
#include "platform/engine/app.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "scenes/shop_window.h"
#include "scenes/ui_builders.h"

namespace td {

using namespace ui;

namespace {

const Color kItemColor = Color::rgb(0x2b3b63);
// Items are placed from the list's centre: kListTop is the y of the first item's top edge. The
// lists are 900 high, so their own top edge is at 450 and 120 units above the first item stay
// free.
constexpr float kItemWidth = 620;
constexpr float kChatItemHeight = 128;
constexpr float kEmojiItemHeight = 156;
constexpr float kListTop = 330;

// The parts every item has: its panel, price and buy button.
template <class Item>
Item& itemFrame(SceneObject& list, const std::string& name, int index, float height, float gap,
                SceneObject& failedDialog) {
  // The centre lies half a height below the top edge, and each index moves it down by height plus
  // gap. Chat items (128 high, gap 6) get y = 266, 132, -2; emoji items (156 high, gap 8) get 252,
  // 88, -76.
  SceneObject& object = child(list, name, {0, kListTop - height / 2 - index * (height + gap)}, {kItemWidth, height});
  picture(object, "panel", kItemColor).cornerRadius = 20;
  Item& item = object.AddComponent<Item>();
  SceneObject& price = child(object, "Price", {200, height / 2 - 32}, {180, 44});
  picture(child(price, "CoinIcon", {-70, 0}, {36, 36}), "coin");
  item.priceText = &label(price, "Text", "", {20, 0}, 28, {140, 44});
  // No handler is given here because the purchase method differs by item type; chatItem and
  // emojiItem add theirs once the frame is ready.
  Button& buy = button(object, "BuyButton", ShopItemController::kBuyText, {200, -height / 2 + 40}, nullptr, {180, 64},
                       "button_green", 30);
  item.button = &buy;
  // button() makes its caption as a child holding a Text, and this takes the first child for it. A
  // child added ahead of the caption there would leave buttonText pointing at the wrong thing or
  // at null.
  item.buttonText = buy.gameObject().children().front()->GetComponent<Text>();
  item.purchaseFailedDialog = &failedDialog;
  return item;
}

// Name and bubble texts start empty; the controller receives pointers to the name and the bubbles
// so that it can fill them for its pack.
ChatShopController& chatItem(SceneObject& list, int index, SceneObject& failedDialog) {
  auto& item = itemFrame<ChatShopController>(list, fmt::format("ChatPack{}", index), index, kChatItemHeight, 6,
                                             failedDialog);
  SceneObject& object = item.gameObject();
  Text& name = label(object, "Name", "", {-95, kChatItemHeight / 2 - 20}, 26, {400, 34});
  name.alignment = TextAlign::Left;
  name.bold = true;
  item.chatName = &name;
  SceneObject& bubbles = child(object, "Bubbles", {-95, -18}, {400, 90});
  for (int k = 0; k < StaticStrings::kPhrasesPerChatPack; ++k) {
    // Three columns at x = -135, 0 and 135, and two rows at y = 20 and -24: k = 4 lands at (0,
    // -24). The grid has six places, since k = 6 would fall on the place of k = 3, so a larger
    // pack needs a third row.
    SceneObject& bubble = child(bubbles, fmt::format("Bubble{}", k), {-135.0f + (k % 3) * 135.0f, k < 3 ? 20.0f : -24.0f},
                                {130, 40});
    picture(bubble, "bubble", Color::rgb(0xffffff, 0.9f)).cornerRadius = 12;
    label(bubble, "Text", "", {0, 0}, 18, {124, 40}).color = Color::rgb(0x1d2a4a);
    item.bubbles.emplace_back(&bubble);
  }
  ChatShopController* c = &item;
  item.button->onClick.AddListener([c] { c->buyChat(); });
  return item;
}

// The preview is left empty: the controller gets it as the parent for its pictures, together with
// the size of one picture, 54 by 54.
EmojiShopController& emojiItem(SceneObject& list, int index, SceneObject& failedDialog) {
  auto& item = itemFrame<EmojiShopController>(list, fmt::format("EmojiPack{}", index), index, kEmojiItemHeight, 8,
                                              failedDialog);
  SceneObject& preview = child(item.gameObject(), "Preview", {-110, 0}, {380, 130});
  item.parent = &preview;
  item.emojiSize = {54, 54};
  EmojiShopController* e = &item;
  item.button->onClick.AddListener([e] { e->buyEmoji(); });
  return item;
}

}  // namespace

// Builds the window hidden, then the lists, then the tabs that switch between them. The script
// gets pointers to the reward text and the coins tab, and the handlers keep a pointer to the
// script, so both must live as long as the other uses them.
SceneObject& buildShopWindow(App& app, InitMenuScript& script) {
  SceneObject* panel = nullptr;
  SceneObject& root = window(app, "Shop", {680, 1200}, &panel);
  root.AddComponent<WindowTransitionController>();
  label(*panel, "Title", "Shop", {0, 540}, 48).bold = true;
  SceneObject& coins = child(*panel, "Coins", {0, 460}, {260, 70});
  picture(coins, "coins_tab").cornerRadius = 35;
  picture(child(coins, "CoinIcon", {-95, 0}, {50, 50}), "coin");
  Text& coinsText = label(coins, "CoinsText", "0", {20, 0}, 32, {190, 60});
  coinsText.gameObject().AddComponent<UpdateCoinsFrameValue>().text = &coinsText;

  // One dialog, a root of its own, is shared by the items of both pack lists; every item made by
  // the factories below gets a pointer to it.
  SceneObject& failed = messageDialog(app, "PurchaseFailedDialog",
                                      "The purchase could not be saved. Your coins were not taken.");

  // The lists, one per tab; the tab bar shows the one of the selected tab.
  SceneObject& coinsList = child(*panel, "CoinsList", {0, -60}, {kItemWidth, 900});
  label(coinsList, "Text", "More coins: watch a video", {0, 200}, 32);
  script.rewardDialogText = &label(coinsList, "RewardText", "", {0, 130}, 30);
  InitMenuScript* s = &script;
  button(coinsList, "VideoButton", "Watch a video", {0, 20}, [s] { s->ShowRewardedAd(); }, {400, 96}, "button_yellow");
  SceneObject& emojiList = child(*panel, "EmojiList", {0, -60}, {kItemWidth, 900});
  SceneObject& chatsList = child(*panel, "ChatsList", {0, -60}, {kItemWidth, 900});
  // The order here is the tab index: it must match names and captions below, or a tab would open
  // another tab's list.
  SceneObject* lists[] = {&coinsList, &emojiList, &chatsList};

  auto& chats = chatsList.AddComponent<AddChatBubbles>();
  chats.parent = &chatsList;
  SceneObject* failedPtr = &failed;
  // Items are not built here: prefab is a factory that makes item i under the given parent, i
  // giving both its name and its place in the column. It captures a pointer by value, since it may
  // run after this function has returned.
  chats.prefab = [failedPtr](SceneObject& parent, int i) -> ChatShopController& { return chatItem(parent, i, *failedPtr); };
  auto& emoji = emojiList.AddComponent<AddEmojiBubbles>();
  emoji.parent = &emojiList;
  emoji.prefab = [failedPtr](SceneObject& parent, int i) -> EmojiShopController& {
    return emojiItem(parent, i, *failedPtr);
  };

  SceneObject& tabsRow = child(*panel, "Tabs", {0, 380}, {620, 70});
  auto& tabs = tabsRow.AddComponent<ChangeStoreTabsColor>();
  const char* names[] = {"CoinsTab", "EmojiTab", "ChatsTab"};
  const char* captions[] = {"Coins", "Emoji", "Chats"};
  for (int i = 0; i < 3; ++i) {
    Button& b = button(tabsRow, names[i], captions[i], {-210.0f + 210.0f * i, 0}, nullptr, {200, 64}, "button_blue", 30);
    // Tab images are added in loop order, so position i in tabs.tabs is the index that the handler
    // passes to SetSelectedTab.
    tabs.tabs.emplace_back(b.GetComponent<Image>());
    b.onClick.AddListener([t = &tabs, i] { t->SetSelectedTab(i); });
  }
  // The coins tab is the row's first child because the loop made it first, so this has to stay
  // after the loop and the coins tab has to stay at index 0.
  script.coinsTab = tabsRow.children().front().get();
  // The array of list pointers is copied into the handler, so it outlasts this function. For index
  // 1 the emoji list is switched on and the other two off; an index outside 0 to 2 would hide all
  // three.
  tabs.onSelected = [lists](int index) {
    for (int i = 0; i < 3; ++i) lists[i]->SetActive(i == index);
  };
  SceneObject* self = &root;
  closeButton(*panel, {290, 560}, [self] {
    if (auto* t = self->GetComponent<WindowTransitionController>()) t->HideScreen();
  });
  return root;
}

}  // namespace td
