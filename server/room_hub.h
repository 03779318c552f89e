// The room hub: the realtime service in which players meet in rooms and exchange match events.
// Transport-free: a front (in-process binding, later a WebSocket session) calls the verbs below for one
// connection, and the hub answers through that connection's RoomHubListener.
//
// What it guarantees:
//  - a connection exists only after custom authentication: the "Token" parameter must be a room-service
//    token the backend issued to exactly the connecting user id ("username", when given, must equal it);
//  - a player's nick name is its authenticated user id, so no client can speak under another player's name;
//  - joinRandomRoom picks the oldest open, visible, not full room of the same application version whose
//    lobby properties hold every expected key with an equal value (same type and value);
//  - the seat limit holds under any interleaving of joins: every verb that changes the hub runs under its
//    one lock, held exclusively; events (which change nothing) share it, so the rooms' traffic runs in
//    parallel while joins, leaves and property changes stay ordered against it;
//  - actor ids count from 1 per room in entry order; the creator is master, and when the master leaves
//    the earliest remaining player is, announced by onMasterClientSwitched to every remaining player;
//  - an event reaches every other member in the sender's order and never the sender;
//  - a connection that goes away (disconnect, for any cause) leaves its room exactly as leaveRoom does, except
//    that one lost (ConnectionLost, BackgroundTimeout) in a closed room (a match runs) keeps its seat for
//    rejoinGraceMillis: the others hear onPlayerAway, everything the room says meanwhile is kept for it, and
//    the same user may come back to the seat (rejoinRoom: onRejoinedRoom with how many of its events the hub
//    had taken, then what it missed, in order; the others hear onPlayerReturned). Past the grace the seat
//    leaves as above (expireAway, run by the hub's own verbs and by whoever drives its time);
//  - names, properties and event contents are bounded (RoomHubSettings) and refused with a clear message.
//  - a connection that goes away (disconnect, for any cause) leaves its room exactly as leaveRoom does;
//  - names, properties, event contents and each connection's event rate are bounded (RoomHubSettings) and
//    refused with a clear message.
// Thread-safe; listeners are called with the lock held (see RoomHubListener).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/access_token_verifier.h"
#include "server/service_clock.h"
#include "server/room_directory.h"
#include "contract/room_hub_listener.h"
#include "contract/room_types.h"
#include "contract/service_result.h"

namespace td {

struct RoomHubSettings {
  int maxPlayersPerRoom = 16;  // also what maxPlayers 0 means
  std::size_t maxRooms = 10000;
  std::size_t maxConnections = 50000;
  std::size_t maxUserIdBytes = 64;
  std::size_t maxAppVersionBytes = 64;
  std::size_t maxRoomNameBytes = 64;
  std::size_t maxPropertyKeyBytes = 64;
  std::size_t maxPropertyValueBytes = 4096;  // a text property (the bot plan is about 700 bytes)
  std::size_t maxProperties = 32;            // per room, and per request
  std::size_t maxEventContentBytes = 4096;
  int64_t rejoinGraceMillis = 60000;         // a lost connection's seat in a running match waits this long
  std::size_t maxAwayBacklog = 20000;        // messages kept for an away seat; more, and it cannot come back
  // Events one connection may raise: a token bucket of this rate and burst on the hub's clock. The network front
  // limits a socket's messages far lower; this bounds the in-process path too. Generous: the simulator's
  // devices, run as fast as the CPU allows, stay well below it.
  double maxEventsPerSecond = 2000;
  double eventBurst = 4000;
};

using RoomConnectionId = uint64_t;  // 0 is never a valid connection

class RoomHub {
 public:
  // `clock` (null: the wall clock) times the rejoin grace; it must outlive the hub.
  explicit RoomHub(AccessTokenVerifier& verifier, RoomHubSettings settings = {}, const ServiceClock* clock = nullptr);
  ~RoomHub();
  RoomHub(const RoomHub&) = delete;
  RoomHub& operator=(const RoomHub&) = delete;

  // Authenticates and connects: the listener hears onConnectedToMaster and the new id is returned. A wrong or
  // missing token: the listener hears onCustomAuthenticationFailed, then onDisconnected, and 0 is returned.
  // `listener` must stay valid until disconnect() for this id has returned.
  RoomConnectionId connect(RoomHubListener& listener, const AuthValues& auth, std::string_view appVersion);

  // Accepted only when `name` is the connection's authenticated user id (the nick name is fixed to it).
  Result<> setPlayerName(RoomConnectionId id, std::string_view name);

  Result<> joinLobby(RoomConnectionId id);
  Result<> leaveLobby(RoomConnectionId id);

  // Results through the listener: onLeftLobby (when in the lobby), [onCreatedRoom,] onJoinedRoom, or the
  // matching failure callback with a code and a message. expectedMaxPlayers 0 matches any size.
  // With a directory, the two joins may instead return a room of another node (a random join's seat there is
  // claimed for the player): then the listener has heard nothing and the caller takes the player there.
  std::optional<RemoteRoom> joinRandomRoom(RoomConnectionId id, const Properties& expected, int expectedMaxPlayers);
  void createRoom(RoomConnectionId id, const std::optional<std::string>& name, const RoomOptions& options);
  std::optional<RemoteRoom> joinRoom(RoomConnectionId id, std::string_view name);
  // Back to this user's seat in `name`, kept since its connection was lost: onRejoinedRoom, or
  // onJoinRoomFailed(RoomNotFound) when there is no such seat (any more).
  void rejoinRoom(RoomConnectionId id, std::string_view name);
  // Seats away longer than the grace leave their rooms now.
  void expireAway();

  // Shares the lobby with other nodes (server/room_directory.h); set before the first connection. Null: this
  // hub is the whole lobby. The directory must outlive the hub's connections.
  void setDirectory(RoomDirectory* directory) { directory_ = directory; }

  // The visible rooms of the connection's application version, for a connection in the lobby (else empty).
  std::vector<RoomListEntry> roomList(RoomConnectionId id) const;

  Result<> setRoomOpen(RoomConnectionId id, bool open);
  Result<> setRoomVisible(RoomConnectionId id, bool visible);
  // Sets the given properties; a property without a value is removed. Only the master may: the others read
  // them as the master's. (Opening and showing the room stay open to every member: each closes it at bots.)
  Result<> setRoomProperties(RoomConnectionId id, const Properties& changes);

  Result<> raiseEvent(RoomConnectionId id, uint8_t code, const EventContent& content);

  // Leaves the room: the others hear onPlayerDisconnected (and onMasterClientSwitched when the master left);
  // the leaver hears onLeftRoom, then onConnectedToMaster.
  Result<> leaveRoom(RoomConnectionId id);

  // Ends the connection for any cause: leaves its room as leaveRoom does, then the listener hears
  // onDisconnected(cause). Unknown ids are ignored, so a front may call it twice.
  void disconnect(RoomConnectionId id, DisconnectCause cause);

  // For tests and operators.
  std::size_t roomCount() const;
  std::size_t connectionCount() const;
  std::optional<RoomSnapshot> roomSnapshot(std::string_view name) const;

 private:
  struct Room;
  struct Connection;

  Connection* find(RoomConnectionId id);
  const Connection* find(RoomConnectionId id) const;
  std::optional<std::string> checkProperties(const Properties& props) const;
  RoomSnapshot snapshotOf(const Room& room) const;
  RoomPlayer playerOf(const Connection& c) const;
  bool userInRoom(const Room& room, const std::string& userId) const;
  void enter(RoomConnectionId id, Connection& c, Room& room, bool created);
  void exitRoom(Connection& c);
  struct Member;
  void removeMember(Room& room, int actorId);
  void goAway(Connection& c);
  void expireAwayLocked();
  template <class F>
  void tell(const Member& m, F&& f);
  RoomPlayer playerOf(const Member& m) const;
  void broadcastProperties(const Room& room);
  DirectoryRoom listingOf(const Room& room) const;
  bool shared() const { return directory_ && directory_->available(); }

  AccessTokenVerifier& verifier_;
  RoomHubSettings settings_;
  SystemServiceClock systemClock_;
  const ServiceClock* clock_;
  RoomDirectory* directory_ = nullptr;
  mutable std::shared_mutex mutex_;
  RoomConnectionId nextId_ = 1;
  uint64_t nextRoomSeq_ = 1;
  int awaySeats_ = 0;  // seats kept for a lost connection, over all rooms
  std::unordered_map<RoomConnectionId, std::unique_ptr<Connection>> connections_;
  std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms_;  // by name
  std::map<uint64_t, Room*> roomsByAge_;                             // creation order, for random joins
};

}  // namespace td
