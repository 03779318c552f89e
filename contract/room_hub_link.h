// What a room client says to the room hub for its one connection, declared once in TD_ROOM_HUB_VERBS: each
// row is a method of RoomHubLink and the network protocol's room verb of the same name, with the parameters
// as its arguments in order. The hub answers through the client's RoomHubListener (room_hub_listener.h).
//
// Bindings: HubRoomLink (server/) calls the room hub for one connection — the in-process binding uses it
// directly and the network front uses it for each socket; WireRoomLink (platform/services/) turns each verb
// into a message to tumbledash-server. A verb the hub refuses (not in a room, a property too large...) is
// reported to the link's refusal handler with the verb's name; nothing else is answered.
//
// roomList() is the one question asked outside the verbs: the lobby's visible rooms as this link knows them
// (the in-process link asks the hub at once; the network link answers what it was last told and asks again).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/room_types.h"
#include "contract/service_result.h"

namespace td {

// Told of a verb the hub refused, with the verb's name and the hub's error.
using RefusalHandler = std::function<void(const char* verb, const ServiceError& error)>;

// X(name, (parameters), (arguments))
#define TD_ROOM_HUB_VERBS(X)                                                                                      \
  X(connect, (const AuthValues& auth, const std::string& appVersion), (auth, appVersion))                         \
  X(setPlayerName, (const std::string& name), (name))                                                             \
  X(joinLobby, (), ())                                                                                            \
  X(joinRandomRoom, (const Properties& expected, int expectedMaxPlayers), (expected, expectedMaxPlayers))         \
  X(createRoom, (const std::optional<std::string>& name, const RoomOptions& options), (name, options))            \
  X(joinRoom, (const std::string& name), (name))                                                                  \
  X(rejoinRoom, (const std::string& name), (name))                                                                \
  X(setRoomOpen, (bool open), (open))                                                                             \
  X(setRoomVisible, (bool visible), (visible))                                                                    \
  X(setRoomProperties, (const Properties& changes), (changes))                                                    \
  X(raiseEvent, (uint8_t code, const EventContent& content), (code, content))                                     \
  X(leaveRoom, (), ())                                                                                            \
  X(disconnect, (DisconnectCause cause), (cause))

class RoomHubLink {
 public:
  virtual ~RoomHubLink() = default;
#define TD_ROOM_HUB_LINK_METHOD(name, params, args) virtual void name params = 0;
  TD_ROOM_HUB_VERBS(TD_ROOM_HUB_LINK_METHOD)
#undef TD_ROOM_HUB_LINK_METHOD
  virtual std::vector<RoomListEntry> roomList() = 0;
};

}  // namespace td
