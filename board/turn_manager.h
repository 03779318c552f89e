// ITurnManager: the turn manager as the board sees it — the calls the dice, pawns and board controller make
// while a turn runs. The match's turn manager component (GameGUIController) implements it; the board finds
// it as a component of the scene object LudoGameController::GameGui (any component of that object that
// derives from ITurnManager), so nothing registers anywhere. Main thread only.
#pragma once

#include <optional>

#include "match/match_events.h"

namespace td {

// Why a turn ended without a move of the player's choice.
enum class LostTurn {
  TimeRanOut,  // the local player's count reached zero
  ThirdSix,    // the third 6 in a row is not played
};

class ITurnManager {
 public:
  virtual ~ITurnManager() = default;

  // Player index of the seat on turn; the die and the pawn put it in events 50 and 51.
  virtual int GetCurrentPlayerIndex() const = 0;
  // Stops the count of the seat on turn while a throw or a move animates, or before a turn that cannot move
  // is handed on.
  virtual void PauseTimers() = 0;
  // Refills and resumes the count of the seat on turn: each new decision gets the full time.
  virtual void restartTimer() = 0;
  // The turn of the seat on turn is over (a move that earns no throw, a throw nobody can play, a third 6).
  virtual void SendFinishTurn() = 0;
  // The seat on turn has brought home its last needed pawn; called only where that seat's moves are decided
  // (its own device, or every device for a bot). The turn manager then hands the turn on itself.
  virtual void FinishedGame() = 0;
  // Plays the turn manager's "your turn" sound (myTurnSource) when the local die becomes throwable.
  virtual void PlayMyTurnSound() = 0;
  // The throw the seat on turn makes now, when the turn manager deals the dice (match/fair_dice.h): for the
  // local player, the value with what the other devices need to check it (sent as event 50); for a bot, the
  // value alone. Empty when this turn manager deals no dice (the board's own tests): the die then draws the
  // local player's throw and reads the bot plan's value as the bare rules say.
  virtual std::optional<match::DiceThrown> drawThrow() { return std::nullopt; }
  // The turn of the seat on turn is lost (the turn passes right after): the turn manager tells the player.
  virtual void TurnLost(LostTurn /*why*/) {}

 protected:
  ITurnManager() = default;
  ITurnManager(const ITurnManager&) = default;
  ITurnManager& operator=(const ITurnManager&) = default;
};

}  // namespace td
