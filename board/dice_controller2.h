// DiceController2: the rolling animation's end hook, a component on the die's animation object. The object's
// Animator calls FinishAnim when the state "RollDiceAnimation" ends, and FinishAnim shows the face on the
// die it belongs to (mainDice); nothing else shows the face or continues the turn, so the hook is wired when
// the component wakes.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class DiceController2 : public Component {
 public:
  Ref<SceneObject> mainDice;  // scene data: carries the GameDiceController

  void Awake() override;
  void FinishAnim();
};

}  // namespace td
