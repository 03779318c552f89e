/*
 * Turns a chosen pawn and a throw into a move and plays it on screen. Position, partner and moving
 * flag are read from the controller's board through id(), so the picture follows the state the
 * rules use. A tap (MakeMove) or a call without one (MakeMovePC) hands over to startMove; the
 * walking methods expect the board to hold the new position already and play one tween per square.
 * The end of the last tween is reported to moveArrived. Start must have run first, since it finds
 * the controller and records the base place and scale.
 */
#include "board/ludo_pawn_controller.h"

#include <fmt/format.h>

#include "board/game_dice_controller.h"
#include "board/ludo_game_controller.h"
#include "board/ludo_path_object_controller.h"
#include "board/move_rules.h"
#include "board/rule_variant.h"
#include "board/turn_manager.h"
#include "core/game_manager.h"
#include "core/player_object.h"
#include "match/match_events.h"
#include "platform/engine/app.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/widgets.h"

namespace td {

// ------------------------------------------------------------------ state

int LudoPawnController::currentPosition() const {
  if (!ludoController) return board::kInBase;
  return ludoController->board().pawn(id()).position;
}

LudoPawnController* LudoPawnController::pawnInJoint() const {
  if (!ludoController) return nullptr;
  // `partner` is a pawn index within the same corner, negative when there is none: partner 2 of a
  // pawn in corner 1 is pawnAt({1, 2}).
  const int partner = ludoController->board().pawn(id()).partner;
  return partner < 0 ? nullptr : ludoController->pawnAt({corner, partner});
}

bool LudoPawnController::mainInJoint() const { return ludoController && ludoController->board().pawn(id()).main; }

void LudoPawnController::Start() {
  if (SceneObject* d = dice.get()) diceController = d->GetComponent<GameDiceController>();
  if (SceneObject* specific = app().scenes().Find("GameSpecific"))
    ludoController = specific->GetComponent<LudoGameController>();
  rect = &gameObject().rect();
  // Scale and place come from the scene layout, so this must run before anything moves or scales
  // the pawn: the way back to base ends at initPosition, and every later scale is worked out from
  // initScale.
  initScale = rect->scale;
  initPosition = rect->anchoredPosition;
  button_ = GetComponent<Button>();
  if (button_) {
    button_->interactable = false;
    button_->onClick.AddListener([this] { MakeMove(); });
  }
  canMakeJoint = board::variantOf(GameManager::Instance().mode).joints;
  if (!ludoController) app().log().error("Pawn '" + gameObject().name() + "' found no board controller");
}

// ------------------------------------------------------------------ legality and choice

bool LudoPawnController::CheckIfCanMove(int steps) {
  if (!ludoController) return false;
  // The home-lock flag may have changed since the last test, so it is brought up to date before
  // checkMove reads the board.
  ludoController->syncRules();
  const board::MoveCheck check = board::checkMove(ludoController->board(), id(), steps);
  if (check.verdict == board::MoveVerdict::Blockade) app().log().info("blockade");
  if (!check.legal()) return false;
  // A legal result also lights the pawn; an illegal one leaves the highlight as it was.
  Highlight(true);
  return true;
}

void LudoPawnController::Highlight(bool active) {
  const auto& current = GameManager::Instance().currentPlayer;
  // While a bot is on turn even Highlight(true) turns button and marker off, so its pawns cannot
  // be tapped. No current player counts as not a bot.
  const bool show = active && !(current && current->isBot);
  if (button_) button_->interactable = show;
  if (SceneObject* h = highlight.get()) h->SetActive(show);
}

int LudoPawnController::GetMoveScore(int steps) const {
  if (!ludoController) return 0;
  return board::moveScore(ludoController->board(), id(), steps);
}

// ------------------------------------------------------------------ moves

void LudoPawnController::MakeMove() {
  app().log().info("Make move button");
  if (!ludoController) return;
  ITurnManager* turns = ludoController->gUIController();
  const int throwValue = ludoController->steps;
  ludoController->syncRules();
  const board::MoveCheck check = board::checkMove(ludoController->board(), id(), throwValue);
  // The tap is tested against the board and throw as they are now. When `moving` causes the
  // refusal, the logged verdict can still be a legal one.
  if (!check.legal() || ludoController->board().pawn(id()).moving) {
    app().log().error(
        fmt::format("Move of pawn {} by {} refused: {}", index, throwValue, board::verdictName(check.verdict)));
    return;
  }
  // The full throw travels; the receiver halves it for a joint as we do.
  if (RoomService* room = app().get<RoomService>()) {
    const int seat = turns ? turns->GetCurrentPlayerIndex() : playerIndex;
    room->raiseEvent(match::kPawnMoved, match::formatPawnMoved({index, seat, throwValue}), true);
  }
  // Halved only after the full value was read and sent: for a joint and a throw of 4, the event
  // and startMove get 4 while `steps` becomes 2.
  if (pawnInJoint()) ludoController->steps /= 2;
  GameManager::Instance().diceShot = true;
  myTurn = true;
  if (turns) turns->PauseTimers();
  ludoController->Unhighlight();
  ludoController->startMove(*this, throwValue, true);
}

// Makes the move without MakeMove's check, event or unhighlighting; startMove itself refuses what
// the board does not allow.
void LudoPawnController::MakeMovePC() {
  if (!ludoController) return;
  const int throwValue = ludoController->steps;
  if (pawnInJoint()) ludoController->steps /= 2;
  myTurn = false;
  if (ITurnManager* turns = ludoController->gUIController()) turns->PauseTimers();
  ludoController->startMove(*this, throwValue, false);
}

void LudoPawnController::GoToStartPosition() {
  walk_.clear();  // ids of finished routines are never reused; only the current walk's matter
  gameObject().SetAsLastSibling();
  // A single leg, marked last so that its end reaches MoveFinished.
  beginStep(0, initPosition, squarePos(0), MoveToStartPositionSpeed, true, true);
}

void LudoPawnController::MoveBySteps(int steps) {
  walk_.clear();
  gameObject().SetAsLastSibling();
  // The board already holds the destination, so the legs are counted back from it: at position 9
  // after 3 steps they are 6-7, 7-8 and 8-9, delayed by 0, 1 and 2 step times. Only the third is
  // marked last, so the arrival is reported once.
  const int to = currentPosition();
  for (int i = 0; i < steps; ++i) {
    const int from = to - steps + i;
    beginStep(i, squarePos(from), squarePos(from + 1), singlePathSpeed, i == steps - 1, true);
  }
}

void LudoPawnController::GoToInitPosition(bool /*callEnd*/, bool /*removePawn*/) {
  // Goes through the controller because the board state and a joint's partner must change too;
  // neither flag has an effect.
  if (ludoController) ludoController->sendBack(*this);
}

void LudoPawnController::animateBackToBase(int from, bool playKillSound) {
  if (playKillSound) playSound(killedPawnSound);
  gameObject().SetAsLastSibling();
  app().log().info("Current position" + std::to_string(from));
  showJointTop(false);
  // The walk it was on (if any) ends here.
  for (RoutineId r : walk_) StopCoroutine(r);
  walk_.clear();
  // Stopping the routines cancelled the legs still waiting; this ends the one in progress, which
  // would otherwise keep writing the position against the new tween.
  app().tweens().Stop(*this);
  // The pawn may be between two squares, so the way back starts where it is drawn now.
  const Vec2 here = gameObject().rect().anchoredPosition;
  beginStep(0, here, initPosition, MoveToStartPositionSpeed, true, false);
}

void LudoPawnController::showJointTop(bool inJoint) {
  if (SceneObject* top = pawnTop.get()) top->SetActive(!inJoint);
  if (SceneObject* multiple = pawnTopMultiple.get()) multiple->SetActive(inJoint);
}

// ------------------------------------------------------------------ animation

void LudoPawnController::beginStep(int delay, Vec2 from, Vec2 to, float time, bool last, bool playSound) {
  if (delay > 0) {
    // The id is kept so that animateBackToBase can cancel a leg that has not begun.
    walk_.push_back(StartCoroutine(MoveDelayed(delay, from, to, time, last, playSound)));
    return;
  }
  // A step without delay runs at once, so no routine is started for it.
  enlarge();
  tweenStep(from, to, time, last, playSound);
}

void LudoPawnController::enlarge() {
  RectTransform& r = gameObject().rect();
  // Based on initScale rather than the current scale, so the repeated calls of one walk do not
  // multiply beyond 1.2.
  r.scale = {1.2f * initScale.x, 1.2f * initScale.y, r.scale.z};
}

Routine LudoPawnController::MoveDelayed(int delay, Vec2 from, Vec2 to, float time, bool last, bool playSound) {
  enlarge();
  // `delay` counts steps, and singlePathSpeed is also the duration of each leg in MoveBySteps, so
  // a leg begins as the one before it is due to end.
  co_await WaitForSeconds{delay * singlePathSpeed};
  tweenStep(from, to, time, last, playSound);
}

void LudoPawnController::tweenStep(Vec2 from, Vec2 to, float time, bool last, bool playSound) {
  if (playSound) playStepSound();
  TweenArgs args;
  args.from = toVec3(from);
  args.to = toVec3(to);
  args.time = time;
  args.easetype = EaseType::linear;
  args.onupdate = [this](Vec3 v) { UpdatePosition(toVec2(v)); };
  // Earlier legs end silently; a callback on each would report the arrival at every square passed.
  if (last) args.oncomplete = [this] { MoveFinished(); };
  app().tweens().ValueTo(*this, std::move(args));
}

void LudoPawnController::UpdatePosition(Vec2 pos) { gameObject().rect().anchoredPosition = pos; }

void LudoPawnController::resetScale() { gameObject().rect().scale = initScale; }

void LudoPawnController::MoveFinished() {
  resetScale();
  // Relies on the board already having the pawn in base when the way back ends: that is no
  // arrival, so moveArrived must not hear of it.
  if (currentPosition() < 0) return;  // back in the base
  if (ludoController) ludoController->moveArrived(*this);
}

void LudoPawnController::RepositionPawns(int count, int position) {
  if (!ludoController || position < 0 || position >= static_cast<int>(path.size()) || !path[position]) return;
  const auto* square = path[position]->GetComponent<LudoPathObjectController>();
  if (!square) return;
  const std::vector<LudoPawnController*> on = square->pawns();
  // `count` is cut to the pawns really listed, and zero leaves here because `n` is a divisor
  // below.
  const int n = std::min(count, static_cast<int>(on.size()));
  if (n <= 0) return;
  // Other seats' pawns first (latest arrival first), the local player's last, so drawn on top.
  std::vector<LudoPawnController*> order;
  const int me = GameManager::Instance().myPlayerIndex;
  for (int i = 0; i < n; ++i) {
    if (on[i]->playerIndex == me)
      order.push_back(on[i]);
    else
      order.insert(order.begin(), on[i]);
  }
  // The pawns share a row 20 units wide, centred on the square, and shrink as their number grows:
  // n = 2 gives offsets -5 and +5 at scale 0.95, n = 4 gives -7.5, -2.5, 2.5 and 7.5 at scale
  // 0.85.
  const float step = 20.0f / n;
  const float f = (21 - n) / 20.0f;  // 1.05 - 0.05 n, exact for one pawn
  const Vec2 centre = path[position]->rect().anchoredPosition;
  for (int j = 0; j < n; ++j) {
    LudoPawnController* p = order[j];
    RectTransform& r = p->gameObject().rect();
    r.anchoredPosition = {centre.x + step * (j + 0.5f - n / 2.0f), centre.y};
    r.scale = {f * p->initScale.x, f * p->initScale.y, r.scale.z};
    p->gameObject().SetAsLastSibling();
  }
}

Routine LudoPawnController::CheckTurnDelay() {
  co_await WaitForSeconds{1.0f};
  // The turn manager is looked up after the wait, so no pointer to it is held across the pause.
  if (ludoController)
    if (ITurnManager* turns = ludoController->gUIController()) turns->SendFinishTurn();
}

// ------------------------------------------------------------------ helpers

Vec2 LudoPawnController::squarePos(int position) const {
  // A position off the route, such as a negative one, or a missing square falls back to the pawn's
  // base place.
  if (position < 0 || position >= static_cast<int>(path.size()) || !path[position]) return initPosition;
  return path[position]->rect().anchoredPosition;
}

void LudoPawnController::playSound(const std::string& clip) {
  if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(clip);
}

void LudoPawnController::playStepSound() {
  if (sound.empty()) {
    app().log().error("Pawn '" + gameObject().name() + "' has no step sounds");
    return;
  }
  // The counter runs on from walk to walk and wraps by the remainder: with 3 clips the order is 0,
  // 1, 2, 0. The empty check above also prevents a remainder by zero.
  playSound(sound[currentAudioSource % sound.size()]);
  ++currentAudioSource;
}

}  // namespace td
