// What the room hub says to one connected client. One listener per connection; the hub calls it with its
// lock held, in the order of the hub's state changes, so a client sees joins, leaves, master changes and
// events in one consistent order. A listener must therefore only queue what it receives (post it to an App,
// or to a socket's write queue): it must not block and must never call back into the hub.
// Method names follow the room service's callbacks.
#pragma once

#include <cstdint>
#include <string>

#include "contract/room_types.h"

namespace td {

class RoomHubListener {
 public:
  virtual ~RoomHubListener() = default;

  virtual void onConnectedToMaster() = 0;
  virtual void onCustomAuthenticationFailed(const std::string& message) = 0;
  virtual void onDisconnected(DisconnectCause cause) = 0;
  virtual void onJoinedLobby() = 0;
  virtual void onLeftLobby() = 0;
  virtual void onCreatedRoom() = 0;
  // The room as it is at entry (the joiner included) and the joiner's own actor id.
  virtual void onJoinedRoom(const RoomSnapshot& room, int localActorId) = 0;
  virtual void onCreateRoomFailed(RoomErrorCode code, const std::string& message) = 0;
  virtual void onJoinRoomFailed(RoomErrorCode code, const std::string& message) = 0;
  virtual void onRandomJoinFailed(RoomErrorCode code, const std::string& message) = 0;
  virtual void onLeftRoom() = 0;
  virtual void onPlayerConnected(const RoomPlayer& player) = 0;
  virtual void onPlayerDisconnected(const RoomPlayer& player) = 0;
  virtual void onMasterClientSwitched(const RoomPlayer& newMaster) = 0;
  // Every member hears of every property or open/visible change, its author included: the full new values.
  virtual void onRoomPropertiesChanged(const Properties& customProperties, bool isOpen, bool isVisible) = 0;
  virtual void onEvent(uint8_t code, const EventContent& content, int senderActorId) = 0;
};

}  // namespace td
