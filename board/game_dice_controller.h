// GameDiceController: one seat's die on screen (one per screen position), a component on the die's object.
// The local player throws by tapping it (RollDice: the value is dealt by the turn manager's fair dice, or
// drawn from the device's Random when it deals none, and sent as event 50); another human's throw arrives as an event and is only animated (RollDiceStart); a bot's throw
// takes its value from the shared bot plan (RollDiceBot). Whatever the source, the die rolls, shows the face
// (SetDiceValue, when the rolling animation ends) and then, for the local die and for a bot, hands the value
// to the board controller to find the movable pawns.
//
// Scene data: the six faces, the arrow, the face picture, the rolling animation object (an Animator with the
// state "RollDiceAnimation" and a DiceController2), whether this is the local player's die, the board
// controller's object and the grey cover. The die's own object carries a Button and an AudioSource (the
// throw sound). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class Button;
class LudoGameController;

class GameDiceController : public Component {
 public:
  static constexpr const char* kRollState = "RollDiceAnimation";

  // --- scene data
  std::vector<Picture> diceValueSprites;  // face v at position v - 1
  Ref<SceneObject> arrowObject;           // points at the die while the local player may throw
  Ref<SceneObject> diceValueObject;       // carries the Image of the face thrown
  Ref<SceneObject> diceAnim;              // the rolling animation: an Animator and a DiceController2
  bool isMyDice = false;                  // the local player's die (screen position 0)
  Ref<SceneObject> LudoController;        // carries the LudoGameController
  Ref<SceneObject> notInteractable;       // grey cover over a die that may not be thrown

  // --- taken at start
  LudoGameController* controller = nullptr;
  Button* button = nullptr;

  int steps = 0;  // value of the last throw

  void Start() override;

  // The die's button: the local player throws (only the local die acts).
  void RollDice();
  // Animates a throw of the known value `steps`.
  void RollDiceStart(int steps);
  // A bot's throw of `value`; nothing is sent.
  void RollDiceBot(int value);
  // Shows the face; called when the rolling animation ends.
  void SetDiceValue();
  // Lets the seat on turn throw: a bot's throw is scheduled, the local player's die becomes tappable.
  void EnableShot();
  // Covers the die. DisableShot also takes the tap and the arrow away, so that a turn handed on before the
  // throw cannot be thrown afterwards.
  void DisableShot();
  void EnableDiceShadow();
  void DisableDiceShadow();

  // The die is rolling (its animation has not ended yet).
  bool rolling() const { return rolling_; }

 private:
  LudoGameController* board();
  bool rolling_ = false;
};

}  // namespace td
