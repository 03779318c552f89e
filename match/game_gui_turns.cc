// GameGUIController: handing the turn from seat to seat, and the turn timers of the seats.
#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "match/game_gui_controller.h"
#include "match/match_note.h"
#include "match/player_avatar_controller.h"
#include "match/turn_order.h"
#include "match/update_player_timer.h"
#include "platform/engine/app.h"
#include "platform/engine/audio_source.h"

namespace td {

namespace {

void play(const Ref<AudioSource>& source) {
  if (auto* s = source.get()) s->Play();
}

// Null when the seat, its timer object or the component is missing, so callers need just one test.
UpdatePlayerTimer* timerOf(const std::shared_ptr<PlayerObject>& seat) {
  return seat && seat->timer ? seat->timer->GetComponent<UpdatePlayerTimer>() : nullptr;
}

}  // namespace

// Starts the turn of the seat at currentPlayerIndex; it does not choose the seat, so callers move
// the index first. The frozen-board check comes before anything else, because a turn given to a
// seat on such a board could never lead to a move.
void GameGUIController::SetTurn() {
  if (FinishWindowActive() || playerObjects.empty()) return;
  if (boardFrozen()) {
    endFrozenMatch();
    return;
  }
  app().log().info("SET TURN CALLED");
  // All the dice are shaded first and the holder's is then cleared, so no earlier holder stays
  // lit.
  for (auto& seat : playerObjects)
    if (seat->dice && board.diceShadow) board.diceShadow(*seat->dice, true);
  const Seat& seat = playerObjects[currentPlayerIndex];
  if (seat->dice && board.diceShadow) board.diceShadow(*seat->dice, false);
  GameManager::Instance().currentPlayer = seat;
  ++turnsGiven_;
  if (onTurnGiven) onTurnGiven();
  // Exactly one branch runs. The local id is tested first, then bots; whoever remains is a human
  // on another device, for whom this device only plays the sound and shows the timer.
  if (seat->id == myId) SetMyTurn();
  else if (seat->isBot) BotTurn();
  else SetOpponentTurn();
  // Runs after the turn has been started, when currentPlayer and the timer already belong to the
  // new holder.
  held_.pump();
}

void GameGUIController::SetMyTurn() {
  // This local `board` is the mini game and hides the member of the same name that SetTurn uses
  // for dice shadows.
  if (IMiniGame* board = GameManager::Instance().miniGame.get()) board->setMyTurn();
  StartTimer();
}

void GameGUIController::SetOpponentTurn() {
  app().log().info("Opponent turn");
  play(oppoTurnSource);
  StartTimer();
}

// Bots are played on this device, so the mini game is asked to make the move here.
void GameGUIController::BotTurn() {
  play(oppoTurnSource);
  app().log().info("Bot Turn");
  StartTimer();
  if (IMiniGame* board = GameManager::Instance().miniGame.get()) board->BotTurn(true);
}

// A finished seat counts too: it may still hold the turn when its turn-over arrives. A seat that
// is neither active nor finished has left.
bool GameGUIController::isActiveOrFinished(int i) const {
  auto* panel = panelOf(i);
  return panel && (panel->Active || panel->finished);
}

// `current` is the seat the turn leaves, not the one that gets it. The next seat is picked from
// those whose panel is Active, and a missing panel counts as inactive.
void GameGUIController::setCurrentPlayerIndex(int current) {
  std::vector<bool> active;
  for (int i = 0; i < static_cast<int>(playerObjects.size()); ++i) {
    auto* panel = panelOf(i);
    active.push_back(panel && panel->Active);
  }
  const int next = match::nextActiveSeat(current, active);
  if (next < 0) {
    // Every seat has finished or left: nobody can take the turn, so it stays where it is.
    app().log().error(fmt::format("No seat still plays after seat {}; the turn stays", current));
    return;
  }
  currentPlayerIndex = next;
  // The index and currentPlayer change together; the checks for who may end a turn read one or the
  // other.
  GameManager::Instance().currentPlayer = playerObjects[next];
}

// Ends the turn from this device. Nothing happens with fewer than two seats playing: in a match of
// two, the first finish leaves a count of 1 and the turn stays. A bot's turn is passed on without
// an event, since the other devices play the bots too; otherwise only the local player's own turn
// can be ended.
void GameGUIController::SendFinishTurn() {
  if (FinishWindowActive() || ActivePlayersInRoom < 2) return;
  GameManager& gm = GameManager::Instance();
  if (gm.currentPlayer && gm.currentPlayer->isBot) {
    BotDelay();
    return;
  }
  if (!gm.currentPlayer || gm.currentPlayer->id != myId) {
    // A hand-off that arrives when another human holds the turn is stale: only that human's device ends it.
    app().log().error(fmt::format("Finish turn ignored: seat {} holds the turn", currentPlayerIndex));
    return;
  }
  // Raised before the local hand-off, so it goes out ahead of anything the next turn raises from
  // here.
  raise(match::kTurnOver, match::formatTurnOver({myIndex}));
  app().log().info(fmt::format("PLAYER BEFORE: {}", currentPlayerIndex));
  setCurrentPlayerIndex(myIndex);
  app().log().info(fmt::format("PLAYER AFTER: {} isbot: {}", currentPlayerIndex,
                               gm.currentPlayer && gm.currentPlayer->isBot ? "True" : "False"));
  SetTurn();
  if (IMiniGame* board = gm.miniGame.get()) board->setOpponentTurn();
}

void GameGUIController::PlayMyTurnSound() { play(myTurnSource); }

// Must run while the seat that lost its turn is still currentPlayer, otherwise the note would name
// the next one.
void GameGUIController::TurnLost(LostTurn why) {
  if (FinishWindowActive()) return;
  const Seat seat = GameManager::Instance().currentPlayer;
  const bool mine = seat && seat->id == myId;
  if (why == LostTurn::TimeRanOut) {
    ShowNote("Time's up: your turn passed");
    return;
  }
  ShowNote(mine || !seat ? std::string("Third 6 in a row: your turn passed")
                         : "Third 6 in a row: " + seat->name + "'s turn passed");
}

void GameGUIController::ShowNote(const std::string& line) {
  if (MatchNote* n = note.get()) n->show(line);
}

// Passes the turn on at once; nothing waits here.
void GameGUIController::BotDelay() {
  if (FinishWindowActive()) return;
  setCurrentPlayerIndex(currentPlayerIndex);
  SetTurn();
}

// Accepts the end of a turn only from the seat that holds it. If seat 1 reports twice, the first
// report moves the index to another seat and the second no longer matches, so no seat is skipped.
void GameGUIController::handleTurnOver(int i) {
  if (isActiveOrFinished(i) && currentPlayerIndex == i && !FinishWindowActive()) {
    setCurrentPlayerIndex(i);
    SetTurn();
    return;
  }
  app().log().info(fmt::format("Turn over of seat {} ignored: seat {} holds the turn", i, currentPlayerIndex));
}

// ------------------------------------------------------------------ timers

void GameGUIController::StartTimer() {
  // The current display is hidden first too, so that it always starts full and counting.
  for (int i = 0; i < static_cast<int>(playerObjects.size()); ++i)
    if (auto* t = playerObjects[i]->timer.get()) t->SetActive(false);
  // Covers an empty seat list, where index 0 is already out of range.
  if (currentPlayerIndex < static_cast<int>(playerObjects.size()))
    if (auto* t = playerObjects[currentPlayerIndex]->timer.get()) t->SetActive(true);
}

// Hides the timers of all seats, unlike PauseTimers, which acts on the holder's timer component
// and leaves its object shown.
void GameGUIController::StopTimers() {
  for (auto& seat : playerObjects)
    if (auto* t = seat->timer.get()) t->SetActive(false);
}

void GameGUIController::PauseTimers() {
  if (currentPlayerIndex < static_cast<int>(playerObjects.size()))
    if (auto* t = timerOf(playerObjects[currentPlayerIndex])) t->Pause();
}

// Acts on the holder's timer without hiding and showing it as StartTimer does.
void GameGUIController::restartTimer() {
  if (currentPlayerIndex < static_cast<int>(playerObjects.size()))
    if (auto* t = timerOf(playerObjects[currentPlayerIndex])) t->restartTimer();
}

}  // namespace td
