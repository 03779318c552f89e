// AddChatBubbles and AddEmojiBubbles: the shop's two lists. When a list starts it makes one item per pack
// under `parent` with `prefab` (which builds the item's objects and returns its controller), fills it with
// the pack's data and sets its scale to 1: every chat pack of StaticStrings::chatNames, and the emoji packs
// 0 to packsCount - 2 (the container's block 0 is the free set, not sold).
#pragma once

#include <functional>

#include "menu/chat_shop_controller.h"
#include "menu/emoji_shop_controller.h"
#include "platform/engine/engine.h"

namespace td {

class AddChatBubbles : public Component {
 public:
  Ref<SceneObject> parent;
  std::function<ChatShopController&(SceneObject& parent, int index)> prefab;
  void Start() override;
};

class AddEmojiBubbles : public Component {
 public:
  Ref<SceneObject> parent;
  std::function<EmojiShopController&(SceneObject& parent, int index)> prefab;
  void Start() override;
};

}  // namespace td
