// ChatShopController: one chat pack item of the shop — the pack's name, its price in the grouped coin form,
// its six phrases in the preview bubbles, and its buy button ("Owned" once the record's "Chats" holds it).
#pragma once

#include "menu/shop_item_controller.h"

namespace td {

class ChatShopController : public ShopItemController {
 public:
  void fillData(int index);
  void buyChat() { buy(PackKind::Chat); }
};

}  // namespace td
