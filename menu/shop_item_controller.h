// ShopItemController: what a chat pack item and an emoji pack item of the shop share — the item's labels and
// buy button, its price and pack number, the phrase bubbles of its preview, and the purchase. A bought item's
// button is unclickable and reads "Owned"; a purchase the backend did not store turns it back into a buy
// button and says so in `purchaseFailedDialog`. Too few coins show GameManager::dialog (the menu's "not
// enough coins" dialog) and change nothing.
#pragma once

#include <string>
#include <vector>

#include "menu/pack_purchase.h"
#include "platform/engine/engine.h"

namespace td {

class ShopItemController : public Component {
 public:
  static constexpr const char* kOwnedText = "Owned";
  static constexpr const char* kBuyText = "Buy";

  // Scene data.
  Ref<Text> priceText, chatName;
  Ref<Button> button;
  Ref<Text> buttonText;
  std::vector<Ref<SceneObject>> bubbles;  // the preview's phrase bubbles; the first child of each holds the text
  Ref<SceneObject> purchaseFailedDialog;

  int price = 0;
  int index = 0;  // the pack number

  // Buys this item's pack of `kind` (chat packs: buyChat, emoji packs: buyEmoji).
  void buy(PackKind kind);
  void buyEmoji() { buy(PackKind::Emoji); }

 protected:
  // Unclickable "Owned" when the record's pack list holds this item's pack.
  void showOwnedIf(const std::string& list);
  void showOwned(bool owned);
};

}  // namespace td
