// RoomService: the realtime room service as the game calls it — connect with custom authentication, the
// master server and lobby, matchmaking into rooms, room state, events between the players of a room.
//
// Every result and event is delivered later, on the App thread between frames, to every registered
// RoomServiceListener in registration order (a listener removed during a delivery gets no more calls).
// The client keeps its own copy of the room (room(), playerList(), isMasterClient()), updated as the
// service's messages arrive, so with latency it reflects what this device has been told so far.
// Operations return false when they cannot be sent in the current state (not connected, not in a room...);
// their result callback then never comes.
//
// Methods are virtual with inert defaults so that a test double overrides only what it needs.
// Binding: InProcessRoomService (the server/ room hub in this process).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contract/room_types.h"

namespace td {

// Connection settings the session manager applies at start. Kept by the binding; the in-process binding
// uses only the application id (cloud hosting, region and transport mean nothing in one process).
struct RoomServiceSettings {
  bool cloudHosting = true;
  std::string fixedRegion = "eu";
  std::string transport = "udp";
  std::string appId;      // application id of the room service
  std::string chatAppId;  // application id of the chat service
};

enum class RoomClientState {
  Disconnected,
  Connecting,         // connect sent, not yet on the master server
  ConnectedToMaster,  // on the master server, outside the lobby and rooms
  InLobby,
  Joining,  // a join or create was sent
  InRoom,
  Leaving,        // leaveRoom was sent
  Disconnecting,  // disconnect was sent
};

class RoomServiceListener {
 public:
  virtual ~RoomServiceListener() = default;
  virtual void onConnectedToMaster() {}
  virtual void onCustomAuthenticationFailed(const std::string& /*message*/) {}
  virtual void onDisconnected(DisconnectCause /*cause*/) {}
  virtual void onJoinedLobby() {}
  virtual void onLeftLobby() {}
  virtual void onCreatedRoom() {}
  virtual void onJoinedRoom() {}
  virtual void onCreateRoomFailed(RoomErrorCode /*code*/, const std::string& /*message*/) {}
  virtual void onJoinRoomFailed(RoomErrorCode /*code*/, const std::string& /*message*/) {}
  virtual void onRandomJoinFailed(RoomErrorCode /*code*/, const std::string& /*message*/) {}
  virtual void onLeftRoom() {}
  // For each player entering after the local one.
  virtual void onPlayerConnected(const RoomPlayer& /*player*/) {}
  virtual void onPlayerDisconnected(const RoomPlayer& /*player*/) {}
  // To every remaining player when the master leaves.
  virtual void onMasterClientSwitched(const RoomPlayer& /*newMaster*/) {}
  // The room's custom properties or its open/visible flags changed (all current properties).
  virtual void onRoomPropertiesChanged(const Properties& /*customProperties*/) {}
  // An event another player of the room raised; senderId is its actor id.
  virtual void onEvent(uint8_t /*code*/, const EventContent& /*content*/, int /*senderId*/) {}
  // Another player's connection was lost while the match runs: its seat waits for it (the service's rejoin
  // grace) / it came back to it. Past the grace onPlayerDisconnected follows as for any leave.
  virtual void onPlayerAway(const RoomPlayer& /*player*/) {}
  virtual void onPlayerReturned(const RoomPlayer& /*player*/) {}
  // This device's connection was lost while its match runs: the room copy stays, the events it raises wait,
  // and the binding tries to get back to the seat. onRejoinedRoom when it is back (what the room said
  // meanwhile follows, in order); onDisconnected when the seat is gone.
  virtual void onConnectionDropped() {}
  virtual void onRejoinedRoom() {}
};

class RoomService {
 public:
  virtual ~RoomService() = default;

  // --- Settings ---
  virtual void applySettings(const RoomServiceSettings& settings) { settings_ = settings; }
  const RoomServiceSettings& settings() const { return settings_; }
  // Seconds the connection survives while the app is paused; longer, and it is dropped.
  virtual void setBackgroundTimeout(double seconds) { backgroundTimeout_ = seconds; }
  double backgroundTimeout() const { return backgroundTimeout_; }

  // --- Listeners ---
  void addListener(RoomServiceListener* listener);
  void removeListener(RoomServiceListener* listener);

  // --- Connection ---
  // Custom authentication: user id = backend player id, parameters "username" and "Token".
  virtual void setAuthValues(const AuthValues& auth) { auth_ = auth; }
  virtual bool connect(const std::string& gameVersion);
  // The nick name must be the authenticated player id; the service refuses any other.
  virtual void setPlayerName(const std::string& nickName);
  virtual bool joinLobby();
  virtual void disconnect();
  virtual RoomClientState state() const { return RoomClientState::Disconnected; }
  bool isConnected() const {
    const RoomClientState s = state();
    return s != RoomClientState::Disconnected && s != RoomClientState::Connecting &&
           s != RoomClientState::Disconnecting;
  }
  bool insideLobby() const { return state() == RoomClientState::InLobby; }
  bool inRoom() const { return state() == RoomClientState::InRoom; }
  // The engine's pause and resume of the app: paused longer than backgroundTimeout drops the connection.
  virtual void setApplicationPaused(bool paused);

  // --- Matchmaking ---
  // An open, visible, not full room whose lobby properties hold every expected key with an equal value;
  // expectedMaxPlayers 0 for any size. onJoinedRoom or onRandomJoinFailed.
  virtual bool joinRandomRoom(const Properties& expected, int expectedMaxPlayers);
  // Without a name the service picks one. onCreatedRoom then onJoinedRoom, or onCreateRoomFailed.
  virtual bool createRoom(const std::optional<std::string>& name, const RoomOptions& options);
  // onJoinedRoom, or onJoinRoomFailed(code, message).
  virtual bool joinRoom(const std::string& name);
  // The lobby's rooms with their names and lobby properties (empty outside the lobby).
  virtual std::vector<RoomListEntry> getRoomList() const { return {}; }

  // --- The room ---
  // This device's copy of the room; null outside a room. Valid until the next delivery.
  virtual const RoomSnapshot* room() const { return nullptr; }
  virtual bool setRoomOpen(bool open);
  virtual bool setRoomVisible(bool visible);
  virtual bool setRoomProperties(const Properties& changes);
  // Numeric id (0 outside a room) and nick name of this device's player.
  virtual RoomPlayer localPlayer() const { return {}; }
  // The other players in entry order / every player in entry order.
  virtual std::vector<RoomPlayer> otherPlayers() const;
  virtual std::vector<RoomPlayer> playerList() const;
  virtual bool isMasterClient() const;

  // --- Events ---
  // Delivered in order to every other player of the room, never to the sender. Every event of the system
  // is reliable; unreliable sending is not offered.
  virtual bool raiseEvent(uint8_t code, const EventContent& content, bool reliable = true);
  // Sends what is queued at once; the in-process binding has no send queue.
  virtual void sendOutgoingCommands() {}
  // onLeftRoom, then onConnectedToMaster.
  virtual bool leaveRoom();

 protected:
  const AuthValues& authValues() const { return auth_; }
  // Calls `call` on every registered listener, safe against listeners added or removed meanwhile.
  template <class F>
  void forEachListener(F&& call) {
    const std::vector<RoomServiceListener*> snapshot = listeners_;
    for (RoomServiceListener* l : snapshot)
      if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) call(*l);
  }

 private:
  RoomServiceSettings settings_;
  AuthValues auth_;
  double backgroundTimeout_ = 300.0;
  std::vector<RoomServiceListener*> listeners_;
};

}  // namespace td
