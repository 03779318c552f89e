// GameGUIController: players whose connection was lost while the match runs. Their seat waits for them
// (the room service's rejoin grace): its panel shows the player as away, and its turn timer runs as for any
// other human seat on this device — when it empties nothing happens here until that seat's device hands the
// turn on. What the away device raised meanwhile arrives when it is back, in order, and is held for its
// turns as always; past the grace the room reports the player gone and the seat leaves as today.
// On the device that lost its connection the match goes on locally; its events wait in the room binding.
#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "match/game_gui_controller.h"
#include "match/player_avatar_controller.h"
#include "platform/engine/app.h"

namespace td {

void GameGUIController::onPlayerAway(const RoomPlayer& player) {
  app().log().info("Player away: " + player.nickName);
  const int seat = GetPlayerPosition(player.nickName);
  if (seat < 0) return;
  awaySeats_.insert(seat);
  if (auto* panel = panelOf(seat); panel && panel->Active) panel->setName(playerObjects[seat]->name + " (away)");
}

void GameGUIController::onPlayerReturned(const RoomPlayer& player) {
  app().log().info("Player back: " + player.nickName);
  const int seat = GetPlayerPosition(player.nickName);
  if (seat < 0) return;
  awaySeats_.erase(seat);
  if (auto* panel = panelOf(seat); panel && panel->Active) panel->setName(playerObjects[seat]->name);
}

namespace {
void showReconnecting(bool on) {
  if (SceneObject* w = GameManager::Instance().reconnectingWindow.get()) w->SetActive(on);
}
}  // namespace

// The "reconnecting" window shows while the room binding comes back to the seat; the match goes on under it.
void GameGUIController::onConnectionDropped() {
  app().log().info("Connection lost: coming back to the seat");
  showReconnecting(true);
}

void GameGUIController::onRejoinedRoom() {
  app().log().info("Back in the match");
  showReconnecting(false);
}

}  // namespace td
