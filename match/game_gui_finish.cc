// GameGUIController: finishes and placings, payouts into the local record, players leaving, the end of the
// match on this device and leaving it.
#include <fmt/format.h>

#include <algorithm>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "core/static_strings.h"
#include "match/game_finish_window_controller.h"
#include "match/game_gui_controller.h"
#include "match/player_avatar_controller.h"
#include "menu/menu_hooks.h"
#include "platform/engine/app.h"
#include "platform/engine/audio_source.h"

namespace td {

namespace {

// Every enumerator returns inside the switch, so the last return only serves a value outside the
// enum, which is then treated as a private table.
match::TableKind tableKind(MyGameType t) {
  switch (t) {
    case MyGameType::TwoPlayer: return match::TableKind::TwoPlayer;
    case MyGameType::FourPlayer: return match::TableKind::FourPlayer;
    case MyGameType::Private: return match::TableKind::Private;
  }
  return match::TableKind::Private;
}

}  // namespace

// Reports the seat that holds the turn as finished. The second argument tells SetFinishGame
// whether that seat belongs to this device, which decides who announces the finish and who is
// paid.
void GameGUIController::FinishedGame() {
  GameManager& gm = GameManager::Instance();
  if (!gm.currentPlayer) return;
  SetFinishGame(gm.currentPlayer->id, gm.currentPlayer->id == localNick());
}

// Linear search by id. The -1 for an unknown id must be checked before indexing, as SetFinishGame
// does.
int GameGUIController::GetPlayerPosition(const std::string& id) const {
  for (int i = 0; i < static_cast<int>(playerObjects.size()); ++i)
    if (playerObjects[i]->id == id) return i;
  return -1;
}

// Places one seat: it takes the next free place, loses its Active flag and hands on the turn if
// this device is the one to do so. With four seats playing, the first finish takes
// ActivePlayersInRoom from 4 to 3 and gives k = 1, the crown and first place. The count and the
// panel flags must change before SendFinishTurn, which reads the count and picks the next seat
// from the Active flags.
void GameGUIController::SetFinishGame(const std::string& id, bool me) {
  // StopAndFinishGame calls this for the local player whether or not they are placed already, so a
  // second call has to be a silent no-op, without a second payout.
  if (me && iFinished) return;
  const int p = GetPlayerPosition(id);
  if (p < 0) {
    app().log().error("SET FINISH for an id that has no seat: " + id);
    return;
  }
  PlayerAvatarController* panel = panelOf(p);
  if (panel && panel->finished) {
    // A seat finishes once; a repeated report must not count it twice.
    app().log().error(fmt::format("SET FINISH again for seat {} ignored", p));
    return;
  }
  app().log().info("SET FINISH");
  ActivePlayersInRoom -= 1;
  playersFinished.push_back(playerObjects[p]);
  const int k = static_cast<int>(playersFinished.size());
  if (panel) {
    panel->setName("");
    panel->finished = true;
    panel->Active = false;
    if (k == 1 && panel->Crown) panel->Crown->SetActive(true);
  }
  if (auto* dice = playerObjects[p]->dice.get()) dice->SetActive(false);

  GameManager& gm = GameManager::Instance();
  if (!me) {
    // Another seat's finish moves the turn on here only when a bot holds it, since a human's turn
    // is ended by that human's own device.
    if (gm.currentPlayer && gm.currentPlayer->isBot) SendFinishTurn();
  } else {
    if (RoomService* r = room()) r->setBackgroundTimeout(StaticStrings::roomDisconnectTimeoutLong);
    iFinished = true;
    if (ActivePlayersInRoom >= 0) {
      // The finish is raised before SendFinishTurn raises the turn's end, so the sender's panel
      // can already be marked finished when others handle the turn-over; isActiveOrFinished
      // accepts such a seat.
      raise(match::kSeatFinished, match::formatSeatFinished({localNick()}));
      app().log().info("set finish call finish turn");
      SendFinishTurn();
    }
    payLocal(k);
  }
  if (panel) panel->setPositionSprite(k);
  // May re-enter this method. When the opponent finishes first in a match of two, the count is 1
  // and the local player is not placed, so StopAndFinishGame calls back with the local id: the
  // count drops to 0, k is 2 and second place is paid. The nested check then finds iFinished set
  // and goes straight to the result window.
  CheckPlayersIfShouldFinishGame();
}

// Pays the local player for place k. The placing, both prizes, the table kind and the record's
// present counts go to payoutUpdate, and its result is written in one call. Callers set iFinished
// first, which keeps a match from paying twice; a spectator gets nothing.
void GameGUIController::payLocal(int k) {
  if (spectator) return;
  GameManager& gm = GameManager::Instance();
  if (k == 1)
    if (auto* s = WinSound.get()) s->Play();
  const match::RecordCounts now{gm.myPlayerData.GetCoins(), gm.myPlayerData.GetTotalEarnings(),
                                gm.myPlayerData.GetTwoPlayerWins(), gm.myPlayerData.GetFourPlayerWins()};
  writeRecord(match::payoutUpdate(k, {firstPlacePrize, secondPlacePrize}, tableKind(gm.type), now));
}

// True when at least one seat is still active and none of the active seats can ever move again.
// Without the board's canEverMove hook the answer is false, so play goes on.
bool GameGUIController::boardFrozen() const {
  if (!board.canEverMove) return false;
  bool anyone = false;
  for (int i = 0; i < static_cast<int>(playerObjects.size()); ++i) {
    auto* panel = panelOf(i);
    if (!panel || !panel->Active) continue;
    anyone = true;
    if (board.canEverMove(i)) return false;
  }
  // With no active seat the loop finds no mover either; returning `anyone` keeps that case from
  // counting as a frozen board.
  return anyone;
}

// Places all the seats still active by their progress, furthest first, after those that have
// finished. With one seat placed already and seats 0, 2 and 3 at progress 10, 30 and 10, the order
// is 2, 0, 3 and they take places 2, 3 and 4.
void GameGUIController::endFrozenMatch() {
  app().log().info("No seat can move any more: the match ends");
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(playerObjects.size()); ++i)
    if (auto* panel = panelOf(i); panel && panel->Active) order.push_back(i);
  // Each device works this order out for itself, so ties must fall the same way everywhere: the
  // stable sort leaves equal seats in seat order. Without a progress hook all compare equal and
  // seat order decides.
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return (board.progress ? board.progress(a) : 0) > (board.progress ? board.progress(b) : 0);
  });
  // Every device places the seats itself, as it plays the bots: nothing is sent.
  for (int p : order) {
    PlayerAvatarController* panel = panelOf(p);
    ActivePlayersInRoom -= 1;
    playersFinished.push_back(playerObjects[p]);
    const int k = static_cast<int>(playersFinished.size());
    panel->setName("");
    panel->finished = true;
    panel->Active = false;
    if (k == 1 && panel->Crown) panel->Crown->SetActive(true);
    panel->setPositionSprite(k);
    // Only the local player's own seat is paid, and only if not placed before. Comparing the id as
    // well as the index rules out a seat at myIndex that holds somebody else.
    if (p == myIndex && !spectator && !iFinished && playerObjects[p]->id == myId) {
      iFinished = true;
      payLocal(k);
    }
  }
  StopTimers();
  ShowGameFinishWindow();
}

// Decides from the number of seats still playing whether the match ends here. One left with the
// local player unplaced means the local player takes the last place; none left ends it outright;
// with two or more left, a local player who has finished is offered the tip button.
void GameGUIController::CheckPlayersIfShouldFinishGame() {
  if (FinishWindowActive()) return;
  const int n = ActivePlayersInRoom;
  if (n == 1 && !iFinished) {
    StopAndFinishGame();
  } else if (n == 1) {
    // The order of these calls matters: the check marks the bot finished but leaves it Active,
    // AddBotToListOfWinners finds it by that Active flag, and the result window then leaves it out
    // of `others` because it is finished.
    if (CheckIfOtherPlayerIsBot()) {
      AddBotToListOfWinners();
      StopAndFinishGame();
    }
    // A human still plays: its device places itself and sends 178, which brings the count to 0 here.
  } else if (n <= 0) {
    StopAndFinishGame();
  } else if (iFinished) {
    if (auto* tip = TIPButtonObject.get()) tip->SetActive(true);
  }
}

// Not a pure query: the first active bot found is also marked finished.
bool GameGUIController::CheckIfOtherPlayerIsBot() {
  for (int i = 0; i < static_cast<int>(playerObjects.size()); ++i) {
    auto* panel = panelOf(i);
    if (PlayerObject::isBotId(playerObjects[i]->id) && panel && panel->Active) {
      panel->finished = true;
      return true;
    }
  }
  return false;
}

void GameGUIController::AddBotToListOfWinners() {
  for (int i = 0; i < static_cast<int>(playerObjects.size()); ++i) {
    auto* panel = panelOf(i);
    if (PlayerObject::isBotId(playerObjects[i]->id) && panel && panel->Active)
      playersFinished.push_back(playerObjects[i]);
  }
}

// Gives the local player the next place if they have none yet, then opens the result window.
// SetFinishGame may already have opened it through its own check; ShowGameFinishWindow returns
// early in that case.
void GameGUIController::StopAndFinishGame() {
  StopTimers();
  SetFinishGame(localNick(), true);
  ShowGameFinishWindow();
}

void GameGUIController::ShowGameFinishWindow() {
  if (FinishWindowActive()) return;
  if (const MenuHooks* h = app().get<MenuHooks>(); h && h->showAd) {
    App::Scope scope(app());
    h->showAd(AdLocation::GameFinishWindow);
  }
  setPhase(match::MatchPhase::Finished);
  std::vector<Seat> others;
  for (int i = 0; i < static_cast<int>(playerObjects.size()); ++i) {
    auto* panel = panelOf(i);
    // Seats still playing are listed apart from the placed ones, so a player who finished early
    // can see the results while the others go on.
    if (panel && panel->Active && !panel->finished) others.push_back(playerObjects[i]);
  }
  if (auto* o = GameFinishWindow.get()) {
    o->SetActive(true);
    if (auto* window = o->GetComponent<GameFinishWindowController>()) {
      window->showWindow(playersFinished, others, firstPlacePrize, secondPlacePrize, localNick());
      window->showDiceCounts(diceCountsText());
    }
  }
  logDiceFaces();
}

// Takes a seat out of the match. The bookkeeping above the window check runs even after the match
// has ended; the rest concerns the running game only.
void GameGUIController::setPlayerDisconnected(int i) {
  if (i < 0 || i >= static_cast<int>(playerObjects.size())) return;
  diceSeatLeft(i);
  requiredToStart -= 1;
  awaySeats_.erase(i);
  if (FinishWindowActive()) return;
  PlayerAvatarController* panel = panelOf(i);
  // Both flags are read before PlayerLeftRoom touches the panel. A finished seat was already
  // subtracted in SetFinishGame and a seat that left was subtracted the first time, so neither may
  // lower the count again.
  const bool finished = panel && panel->finished;
  const bool alreadyLeft = panel && !panel->Active && !panel->finished;
  if (!finished && !alreadyLeft) ActivePlayersInRoom -= 1;
  app().log().info(fmt::format("Active players: {}", ActivePlayersInRoom));
  // A leaver who holds the turn would stall the match, so the turn passes on from seat i. With one
  // seat or none left there is nobody to pass it to.
  if (currentPlayerIndex == i && ActivePlayersInRoom > 1) {
    setCurrentPlayerIndex(i);
    if (AllPlayersReady()) SetTurn();
  }
  app().log().info("za petla");
  if (panel) panel->PlayerLeftRoom();
  if (auto* dice = playerObjects[i]->dice.get()) dice->SetActive(false);
  // Only a seat that was still playing has its pawns taken off the board; a finished seat keeps
  // them where they are.
  if (!finished && !alreadyLeft && board.removePawn)
    for (auto& pawn : playerObjects[i]->pawns)
      if (pawn) board.removePawn(*pawn);
  held_.dropSeat(i);
}

// Leaves the room for the menu, or shows the results first. A player who has finished and presses
// LEAVE on the board passes false and gets the result window; passing true leaves in any case.
void GameGUIController::LeaveGame(bool finishWindow) {
  GameManager& gm = GameManager::Instance();
  if (!iFinished || finishWindow) {
    // The count starts from 1 when nothing is stored, so the first match left writes 2.
    app().prefs().SetInt("GamesPlayed", app().prefs().GetInt("GamesPlayed", 1) + 1);
    app().scenes().LoadScene("MenuScene");
    if (RoomService* r = room()) {
      r->setBackgroundTimeout(StaticStrings::roomDisconnectTimeoutLong);
      r->leaveRoom();
    }
    // The session manager keeps its own owner flag; it clears it when it hears that the room was left.
    gm.roomOwner = false;
    gm.resetAllData();
    return;
  }
  ShowGameFinishWindow();
}

void GameGUIController::TIPButton() {
  if (auto* tip = TIPObject.get()) tip->SetActive(!tip->activeSelf());
}

}  // namespace td
