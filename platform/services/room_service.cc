/*
 * Keeps the listener list and answers the player questions from the virtual room() and
 * localPlayer(), so a binding that overrides those two needs no player queries of its own. The
 * other operations refuse or do nothing until overridden.
 */
#include "platform/services/room_service.h"

#include <algorithm>

namespace td {

// Null and repeated pointers are ignored, so a listener gets one call per delivery. The list
// doesn't own its listeners: remove one before destroying it.
void RoomService::addListener(RoomServiceListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void RoomService::removeListener(RoomServiceListener* listener) { std::erase(listeners_, listener); }

// Inert answers of a binding that lacks an operation: nothing is sent.
bool RoomService::connect(const std::string&) { return false; }
void RoomService::setPlayerName(const std::string&) {}
bool RoomService::joinLobby() { return false; }
void RoomService::disconnect() {}
void RoomService::setApplicationPaused(bool) {}
bool RoomService::joinRandomRoom(const Properties&, int) { return false; }
bool RoomService::createRoom(const std::optional<std::string>&, const RoomOptions&) { return false; }
bool RoomService::joinRoom(const std::string&) { return false; }
bool RoomService::setRoomOpen(bool) { return false; }
bool RoomService::setRoomVisible(bool) { return false; }
bool RoomService::setRoomProperties(const Properties&) { return false; }
bool RoomService::raiseEvent(uint8_t, const EventContent&, bool) { return false; }
bool RoomService::leaveRoom() { return false; }

// Returns a copy, which outlives the next delivery, unlike the pointer from room().
std::vector<RoomPlayer> RoomService::playerList() const {
  const RoomSnapshot* r = room();
  return r ? r->players : std::vector<RoomPlayer>{};
}

std::vector<RoomPlayer> RoomService::otherPlayers() const {
  std::vector<RoomPlayer> out = playerList();
  const int me = localPlayer().actorId;
  std::erase_if(out, [me](const RoomPlayer& p) { return p.actorId == me; });
  return out;
}

bool RoomService::isMasterClient() const {
  const RoomSnapshot* r = room();
  // Without the zero test, an unset master (0) would match a local player whose id is still 0.
  return r && r->masterActorId != 0 && r->masterActorId == localPlayer().actorId;
}

}  // namespace td
