// EmojiShopController: one emoji pack item of the shop — its price in the grouped coin form, a preview of
// the pack's pictures and its buy button ("Owned" once the record's "Emoji" holds it). Shop pack i shows
// block i + 1 of the emoji table of "StaticGameVariablesContainer": block 0 is the free set every player has.
#pragma once

#include <vector>

#include "menu/shop_item_controller.h"

namespace td {

class EmojiShopController : public ShopItemController {
 public:
  Ref<SceneObject> parent;       // container of the preview pictures
  Vec2 emojiSize{48, 48};        // size of one preview picture
  std::vector<Picture> emojiSprites;
  int emojiPerPack = 12;
  int packsCount = 6;

  void fillData(int index);
};

}  // namespace td
