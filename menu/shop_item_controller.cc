/*
 * Marks the item as owned as soon as the purchase is sent and takes that back in the failure
 * callback, so the button cannot be pressed again meanwhile.
 */
#include "menu/shop_item_controller.h"

#include "core/game_manager.h"

namespace td {

void ShopItemController::showOwned(bool owned) {
  if (button) button->interactable = !owned;
  if (buttonText) buttonText->text = owned ? kOwnedText : kBuyText;
}

void ShopItemController::showOwnedIf(const std::string& list) {
  // Never switches back to "Buy": an empty list or an absent pack leaves the button as it was.
  if (!list.empty() && MyPlayerData::packListHolds(list, index)) showOwned(true);
}

void ShopItemController::buy(PackKind kind) {
  Ref<ShopItemController> self(this);
  const PurchaseStart start = purchasePack(kind, index, price, [self] {
    // The item may be gone when the failure arrives.
    if (!self) return;
    self->showOwned(false);
    if (SceneObject* d = self->purchaseFailedDialog.get()) {
      d->SetActive(true);
      d->SetAsLastSibling();
    }
  });
  switch (start) {
    case PurchaseStart::Sent:
      showOwned(true);
      break;
    case PurchaseStart::NotEnoughCoins:
      if (SceneObject* d = GameManager::Instance().dialog.get()) {
        d->SetActive(true);
        d->SetAsLastSibling();
      }
      break;
    case PurchaseStart::NoRecord:
      break;
  }
}

}  // namespace td
