// The values the room hub and its clients exchange: property values, event contents, players, room
// options, room snapshots and list entries, custom authentication values and failure codes.
// Shared by the room hub (server/) and the client-side RoomService interface (platform/services).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace td {

// A room property: no value, an integer or a text.
using PropertyValue = std::variant<std::monostate, int64_t, std::string>;
using Properties = std::map<std::string, PropertyValue>;

// The content of a room event: nothing, a 32-bit integer or a text.
using EventContent = std::variant<std::monostate, int32_t, std::string>;

// Decimal text of an integer property or the text itself; "" for no value.
std::string propertyText(const PropertyValue& value);
// The integer of an integer property, or of a text property that holds a decimal integer; else nullopt.
std::optional<int64_t> propertyInt(const PropertyValue& value);

// Custom authentication: the user id and the parameters ("username", "Token") the room or chat hub checks.
struct AuthValues {
  std::string userId;
  std::map<std::string, std::string> parameters;
};

struct RoomPlayer {
  int actorId = 0;       // numeric id inside the room, from 1 in entry order, never reused in that room
  std::string nickName;  // always the authenticated user id (the backend player id)
  std::string userId;
  bool operator==(const RoomPlayer&) const = default;
};

struct RoomOptions {
  int maxPlayers = 0;  // 0: the hub's upper bound
  bool isOpen = true;
  bool isVisible = true;
  Properties customProperties;
  std::vector<std::string> lobbyProperties;  // keys of customProperties visible to matching and listing
};

// A room as its members see it.
struct RoomSnapshot {
  std::string name;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  Properties customProperties;
  std::vector<std::string> lobbyProperties;
  std::vector<RoomPlayer> players;  // entry order
  int masterActorId = 0;
};

// A room as the lobby lists it.
struct RoomListEntry {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  Properties lobbyProperties;  // only the keys listed as lobby properties that hold a value
};

// Codes of onCreateRoomFailed / onJoinRoomFailed / onRandomJoinFailed.
enum class RoomErrorCode : int {
  RoomFull = 1,
  RoomClosed = 2,
  RoomNotFound = 3,
  NameTaken = 4,
  NoMatchFound = 5,
  NotAllowedInState = 6,  // e.g. joining while already in a room, or before connecting
  InvalidRequest = 7,     // bad name, too many or too large properties
  UserAlreadyInRoom = 8,  // another connection of the same user is in that room
  ServerFull = 9,         // the hub's room limit is reached
};

enum class DisconnectCause {
  ClientDisconnect,          // the client asked for it
  ConnectionLost,            // the transport went away
  BackgroundTimeout,         // the app stayed paused longer than its backgroundTimeout
  AuthenticationFailed,      // the token was missing or wrong
  ReplacedOrServerShutdown,  // the hub is closing
};

}  // namespace td
