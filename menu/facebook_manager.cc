/*
 * Starts the quick match through the session's RoomMatchmaker, either from the component
 * registered in GameManager or directly when none is registered; without a matchmaker it logs an
 * error and does nothing else.
 */
#include "menu/facebook_manager.h"

#include "core/game_manager.h"
#include "online/room_matchmaker.h"
#include "platform/engine/app.h"

namespace td {

void FacebookManager::Awake() { GameManager::Instance().facebookManager = this; }

// Repeats Awake's registration, so this object takes the slot back if another registered in
// between.
void FacebookManager::Start() { GameManager::Instance().facebookManager = this; }

void FacebookManager::startRandomGame() {
  if (RoomMatchmaker* m = RoomMatchmaker::current()) m->startRandomGame();
  else app().log().error("No session: the search cannot start");
}

void startRandomGame() {
  if (FacebookManager* f = GameManager::Instance().facebookManager.get()) {
    f->startRandomGame();
    return;
  }
  if (RoomMatchmaker* m = RoomMatchmaker::current()) m->startRandomGame();
  else App::current().log().error("No session: the search cannot start");
}

}  // namespace td
