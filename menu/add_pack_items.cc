/*
 * Fills the shop's chat and emoji lists: each Start loops over its packs, and addItem has the
 * prefab build an item, then passes it its pack index.
 */
#include "menu/add_pack_items.h"

#include "core/static_game_variables_controller.h"
#include "core/static_strings.h"

namespace td {

namespace {
template <class Item, class Prefab>
void addItem(SceneObject& parent, const Prefab& prefab, int index) {
  Item& item = prefab(parent, index);
  item.fillData(index);
  item.gameObject().rect().scale = {1, 1, 1};
}
}  // namespace

void AddChatBubbles::Start() {
  if (!parent || !prefab) return;
  for (int i = 0; i < static_cast<int>(StaticStrings::chatNames.size()); ++i)
    addItem<ChatShopController>(*parent, prefab, i);
}

void AddEmojiBubbles::Start() {
  if (!parent || !prefab) return;
  int packsCount = 6;
  if (auto* vars = StaticGameVariablesController::Find()) packsCount = vars->packsCount;
  // The fallback count of 6 makes items 0 to 4; a count of 1 or less makes none.
  for (int i = 0; i <= packsCount - 2; ++i) addItem<EmojiShopController>(*parent, prefab, i);
}

}  // namespace td
