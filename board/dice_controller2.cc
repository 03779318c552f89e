/*
 * Passes the end of the rolling animation on to SetDiceValue of the die in mainDice, ignoring the
 * ends of the Animator's other states.
 */
#include "board/dice_controller2.h"

#include "board/game_dice_controller.h"
#include "platform/engine/animator.h"

namespace td {

void DiceController2::Awake() {
  if (auto* animator = GetComponent<Animator>())
    animator->onStateEnd = [this](const std::string& state) {
      if (state == GameDiceController::kRollState) FinishAnim();
    };
}

void DiceController2::FinishAnim() {
  if (SceneObject* die = mainDice.get())
    if (auto* dice = die->GetComponent<GameDiceController>()) dice->SetDiceValue();
}

}  // namespace td
