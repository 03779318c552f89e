// What the room hub says to one connected client, declared once in TD_ROOM_HUB_EVENTS: each row is a method
// of RoomHubListener, and the network protocol's room event of the same name with the parameters as its
// arguments in order. The hub calls a listener with its lock held, in the order of the hub's state changes,
// so a client sees joins, leaves, master changes and events in one consistent order. Events hold the lock
// shared: onEvent may be called from two threads at once for events of two senders (each sender's events
// keep their order). A listener must therefore only queue what it receives (post it to an App, or to a
// socket's write queue), thread-safely: it must not block and must never call back into the hub. Method
// names follow the room service's callbacks.
//
// The events: onConnectedToMaster; onCustomAuthenticationFailed(message); onDisconnected(cause);
// onJoinedLobby; onLeftLobby; onCreatedRoom; onJoinedRoom(room as it is at entry with the joiner, the
// joiner's own actor id); onCreateRoomFailed / onJoinRoomFailed / onRandomJoinFailed(code, message);
// onLeftRoom; onPlayerConnected(player); onPlayerDisconnected(player); onMasterClientSwitched(new master);
// onRoomPropertiesChanged(all custom properties, open, visible) — every member hears of every change, its
// author included; onEvent(code, content, sender's actor id); onPlayerAway(player) / onPlayerReturned(player):
// a player's connection was lost in a running match and its seat waits for it / it came back;
// onRejoinedRoom(room as it is now, the returning player's actor id, how many events the hub had taken from
// it), followed by everything the room said while it was away, in order.
#pragma once

#include <cstdint>
#include <string>

#include "contract/room_types.h"

namespace td {

// X(name, (parameters), (arguments))
#define TD_ROOM_HUB_EVENTS(X)                                                                                  \
  X(onConnectedToMaster, (), ())                                                                               \
  X(onCustomAuthenticationFailed, (const std::string& message), (message))                                     \
  X(onDisconnected, (DisconnectCause cause), (cause))                                                          \
  X(onJoinedLobby, (), ())                                                                                     \
  X(onLeftLobby, (), ())                                                                                       \
  X(onCreatedRoom, (), ())                                                                                     \
  X(onJoinedRoom, (const RoomSnapshot& room, int localActorId), (room, localActorId))                          \
  X(onCreateRoomFailed, (RoomErrorCode code, const std::string& message), (code, message))                     \
  X(onJoinRoomFailed, (RoomErrorCode code, const std::string& message), (code, message))                       \
  X(onRandomJoinFailed, (RoomErrorCode code, const std::string& message), (code, message))                     \
  X(onLeftRoom, (), ())                                                                                        \
  X(onPlayerConnected, (const RoomPlayer& player), (player))                                                   \
  X(onPlayerDisconnected, (const RoomPlayer& player), (player))                                                \
  X(onMasterClientSwitched, (const RoomPlayer& newMaster), (newMaster))                                        \
  X(onRoomPropertiesChanged, (const Properties& customProperties, bool isOpen, bool isVisible),                \
    (customProperties, isOpen, isVisible))                                                                     \
  X(onEvent, (uint8_t code, const EventContent& content, int senderActorId), (code, content, senderActorId))     \
  X(onPlayerAway, (const RoomPlayer& player), (player))                                                        \
  X(onPlayerReturned, (const RoomPlayer& player), (player))                                                    \
  X(onRejoinedRoom, (const RoomSnapshot& room, int localActorId, int eventsTaken), (room, localActorId, eventsTaken))

class RoomHubListener {
 public:
  virtual ~RoomHubListener() = default;
#define TD_ROOM_HUB_LISTENER_METHOD(name, params, args) virtual void name params = 0;
  TD_ROOM_HUB_EVENTS(TD_ROOM_HUB_LISTENER_METHOD)
#undef TD_ROOM_HUB_LISTENER_METHOD
};

}  // namespace td
