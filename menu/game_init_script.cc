/*
 * Sends one reliable room event per scene start, from the owner alone; offline play or an absent
 * room service sends nothing.
 */
#include "menu/game_init_script.h"

#include "core/game_manager.h"
#include "match/match_events.h"
#include "platform/services/room_service.h"

namespace td {

void GameInitScript::Start() {
  const GameManager& gm = GameManager::Instance();
  // Offline nothing is sent.
  if (!gm.roomOwner || gm.offlineMode) return;
  if (RoomService* room = app().get<RoomService>()) room->raiseEvent(match::kOwnerSceneStarted, {}, true);
}

}  // namespace td
