/*
 * Takes a throw from its source to the face on screen. RollDice and RollDiceBot stop the timers
 * and settle the value, and both go through RollDiceStart, which stores it in steps and starts the
 * animation. When that ends, SetDiceValue reads steps back, shows the face, restarts the timer
 * and, where this device plays the value, calls the board controller. EnableShot and DisableShot
 * decide between throws whether the die can be tapped.
 */
#include "board/game_dice_controller.h"

#include "board/ludo_game_controller.h"
#include "board/turn_manager.h"
#include "core/game_manager.h"
#include "core/player_object.h"
#include "core/static_strings.h"
#include "match/match_events.h"
#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/widgets.h"

namespace td {

void GameDiceController::Start() {
  button = GetComponent<Button>();
  if (SceneObject* c = LudoController.get()) controller = c->GetComponent<LudoGameController>();
  if (button) {
    button->interactable = false;
    button->onClick.AddListener([this] { RollDice(); });
  }
}

// Looks the controller up again if Start did not find it, and may still return null, so callers
// check.
LudoGameController* GameDiceController::board() {
  if (!controller)
    if (SceneObject* c = LudoController.get()) controller = c->GetComponent<LudoGameController>();
  return controller;
}

void GameDiceController::RollDice() {
  if (!isMyDice) return;
  LudoGameController* c = board();
  ITurnManager* turns = c ? c->gUIController() : nullptr;
  // Cleared for every throw; HighlightPawnsToMove sets it again from the six rule once the face is
  // shown.
  if (c) c->nextShotPossible = false;
  if (turns) turns->PauseTimers();
  // A second tap while the die rolls must not throw again; EnableShot turns the button back on.
  if (button) button->interactable = false;
  app().log().info("Roll Dice");
  setActive(arrowObject, false);
  const int seat = turns ? turns->GetCurrentPlayerIndex() : GameManager::Instance().myPlayerIndex;
  std::optional<match::DiceThrown> dealt = turns ? turns->drawThrow() : std::nullopt;
  match::DiceThrown thrown = dealt ? *dealt : match::DiceThrown{app().random().Range(1, 7), seat};
  steps = thrown.value;
  RollDiceStart(steps);
  if (RoomService* room = app().get<RoomService>())
    room->raiseEvent(match::kDiceThrown, match::formatDiceThrown(thrown), true);
  app().log().info("Value: " + std::to_string(steps));
}

void GameDiceController::RollDiceStart(int value) {
  if (auto* sound = GetComponent<AudioSource>()) sound->Play();
  steps = value;
  // The board's busy() reads this flag, so it stays set until SetDiceValue clears it.
  rolling_ = true;
  setActive(diceValueObject, false);
  SceneObject* anim = diceAnim.get();
  Animator* animator = anim ? anim->GetComponent<Animator>() : nullptr;
  if (!anim || !animator) {
    // Without an animation nothing would ever show the face: show it at once.
    app().log().error("Die '" + gameObject().name() + "' has no rolling animation");
    SetDiceValue();
    return;
  }
  anim->SetActive(true);
  animator->Play(kRollState);
}

void GameDiceController::RollDiceBot(int value) {
  LudoGameController* c = board();
  if (c) c->nextShotPossible = false;
  if (ITurnManager* turns = c ? c->gUIController() : nullptr) turns->PauseTimers();
  app().log().info("Roll Dice bot");
  steps = value;
  RollDiceStart(value);
}

void GameDiceController::SetDiceValue() {
  app().log().info("Set dice value called");
  rolling_ = false;
  if (SceneObject* face = diceValueObject.get()) {
    // Value 6 uses picture 5. A value without a picture leaves the old face showing, but the turn
    // still goes on.
    if (steps >= 1 && steps <= static_cast<int>(diceValueSprites.size()))
      if (auto* image = face->GetComponent<Image>()) image->sprite = diceValueSprites[steps - 1];
    face->SetActive(true);
  }
  setActive(diceAnim, false);
  LudoGameController* c = board();
  if (!c) return;
  if (ITurnManager* turns = c->gUIController()) turns->restartTimer();
  // The local die and a bot's die play the value here; another human's throw is played by its own device.
  const auto& current = GameManager::Instance().currentPlayer;
  if (isMyDice || (current && current->isBot)) c->HighlightPawnsToMove(0, steps);
}

void GameDiceController::EnableShot() {
  const auto& current = GameManager::Instance().currentPlayer;
  if (current && current->isBot) {
    // Passing false keeps the count of sixes, since this may be another throw in the same turn.
    // The bot's die never becomes tappable.
    if (IMiniGame* mini = GameManager::Instance().miniGame.get()) mini->BotTurn(false);
    setActive(notInteractable, false);
    return;
  }
  // A stored 0 means vibration is on, and so does a missing setting, as 0 is the default given
  // here.
  if (app().prefs().GetInt(StaticStrings::VibrationsKey, 0) == 0) {
    app().log().info("Vibrate");
    app().platform().vibrate();
  } else {
    app().log().info("Vibrations OFF");
  }
  if (LudoGameController* c = board())
    if (ITurnManager* turns = c->gUIController()) turns->PlayMyTurnSound();
  setActive(notInteractable, false);
  if (button) button->interactable = true;
  setActive(arrowObject, true);
}

void GameDiceController::DisableShot() {
  setActive(notInteractable, true);
  if (button) button->interactable = false;
  setActive(arrowObject, false);
}

// Changes only the cover; the button and the arrow stay as they are.
void GameDiceController::EnableDiceShadow() { setActive(notInteractable, true); }

void GameDiceController::DisableDiceShadow() { setActive(notInteractable, false); }

}  // namespace td
