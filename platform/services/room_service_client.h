// RoomServiceClient: the RoomService of a device, over any RoomHubLink (contract/room_hub_link.h): the room
// hub in this process (InProcessRoomService, through a SimulatedLink with optional latency and jitter) or
// tumbledash-server over the network (the network binding's link). It keeps this device's copy of the room
// and turns the hub's messages into the game's callbacks; the link only carries verbs and messages.
//
// Results and events go to the App that called connect(), between frames. The room copy (room(),
// playerList(), isMasterClient()) changes only when the hub's messages arrive. getRoomList() answers what
// the link knows of the lobby (in-process: the hub at once, without simulated latency).
// Pausing: setApplicationPaused(true) arms a drop after backgroundTimeout seconds of the App's unscaled
// time; resuming first disarms it. A dropped connection leaves its room like leaveRoom, and the others are
// told; this device hears onDisconnected.
// Coming back: a connection lost while this device is in a closed room (its match runs) keeps the room copy
// and the state InRoom; listeners hear onConnectionDropped, events raised meanwhile wait, and the client
// connects again (every second, while the link is reachable, for rejoinGraceSeconds of the App's time) and
// asks for its seat (rejoinRoom). Back in the seat it sends what the hub had not taken yet, in order (every
// event raised in the room is kept until the room is left), and listeners hear onRejoinedRoom; when the
// seat is gone or the grace has passed, they hear onDisconnected as for any lost connection (at the latest a
// moment past the grace, when an attempt is never answered).
//
// One App thread only, except that the link may call the internal listener from any thread (it then only
// posts to the App). Destroying the client ends its connection.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/room_hub_link.h"
#include "contract/room_hub_listener.h"
#include "platform/services/room_service.h"
#include "platform/services/simulated_link.h"

namespace td {

class App;

class RoomServiceClient : public RoomService {
 public:
  // Makes the client's link, which answers through `listener` and reports refused verbs to `onRefused`.
  using LinkFactory = std::function<std::unique_ptr<RoomHubLink>(RoomHubListener& listener, RefusalHandler onRefused)>;

  // `owner` is kept until the link has gone (what the link's hub lives in).
  RoomServiceClient(LinkFactory makeLink, LinkSimulation link, std::shared_ptr<void> owner = {});
  ~RoomServiceClient() override;
  RoomServiceClient(const RoomServiceClient&) = delete;
  RoomServiceClient& operator=(const RoomServiceClient&) = delete;

  bool connect(const std::string& gameVersion) override;
  void setPlayerName(const std::string& nickName) override;
  bool joinLobby() override;
  void disconnect() override;
  RoomClientState state() const override { return state_; }
  void setApplicationPaused(bool paused) override;

  bool joinRandomRoom(const Properties& expected, int expectedMaxPlayers) override;
  bool createRoom(const std::optional<std::string>& name, const RoomOptions& options) override;
  bool joinRoom(const std::string& name) override;
  std::vector<RoomListEntry> getRoomList() const override;

  const RoomSnapshot* room() const override { return room_ ? &*room_ : nullptr; }
  bool setRoomOpen(bool open) override;
  bool setRoomVisible(bool visible) override;
  bool setRoomProperties(const Properties& changes) override;
  RoomPlayer localPlayer() const override;

  bool raiseEvent(uint8_t code, const EventContent& content, bool reliable = true) override;
  bool leaveRoom() override;

  // The transport goes away now (no goodbye); the hub drops the connection.
  void simulateConnectionLoss();
  // While unreachable, attempts to connect again wait (a device out of the network).
  void setReachable(bool reachable) { reachable_ = reachable; }
  // How long the client tries to come back to its seat (the service keeps it 60 s by default too).
  void setRejoinGraceSeconds(double seconds) { rejoinGrace_ = seconds; }
  bool rejoining() const { return rejoining_; }

 protected:
  RoomHubLink& link() { return *hubLink_; }

 private:
  class HubListener;
  friend class HubListener;

  bool canJoin() const;
  void beginJoin();
  void endFailedJoin();
  // Through the link, skipped once this binding is gone. Templates, so that the caller's closure is wrapped
  // once (every event passes here, once on the way up and once for each receiver).
  template <class F>
  void send(F&& work);
  template <class F>
  void deliver(F&& apply);  // and skipped when it belongs to an older connection to the hub
  void logRefusal(const char* verb, const ServiceError& error);
  // Coming back to the seat after a lost connection.
  bool shouldRejoin(DisconnectCause cause) const;
  void startRejoin(DisconnectCause cause);
  void tryRejoin(double delay);
  void giveUpRejoin();
  void rejoined(const RoomSnapshot& room, int localActorId, int eventsTaken);

  SimulatedLink link_;
  std::shared_ptr<void> owner_;
  std::unique_ptr<HubListener> listener_;
  std::unique_ptr<RoomHubLink> hubLink_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  App* app_ = nullptr;              // the App that called connect
  std::atomic<uint64_t> epoch_{0};  // of the hub connection; messages of an older one are dropped
  bool connected_ = false;          // a connection was asked for and has not been reported gone
  RoomClientState state_ = RoomClientState::Disconnected;
  RoomClientState stateBeforeJoin_ = RoomClientState::ConnectedToMaster;
  std::optional<RoomSnapshot> room_;
  int localActor_ = 0;
  std::string nickName_;
  bool paused_ = false;
  uint64_t pauseArm_ = 0;
  std::string gameVersion_;
  std::vector<std::pair<uint8_t, EventContent>> raisedInRoom_;  // every event raised since entering the room
  bool rejoining_ = false;
  bool reachable_ = true;
  double rejoinGrace_ = 60;
  double rejoinDeadline_ = 0;
  uint64_t drops_ = 0;  // connections lost in matches, to tell apart their give-up timers
  static constexpr double kRejoinAnswerMargin = 2.0;  // seconds past the grace an unanswered attempt may take
  DisconnectCause rejoinCause_ = DisconnectCause::ConnectionLost;
};

template <class F>
void RoomServiceClient::send(F&& work) {
  link_.toService(*app_, [alive = std::weak_ptr<char>(alive_), work = std::forward<F>(work)] {
    if (!alive.expired()) work();
  });
}

template <class F>
void RoomServiceClient::deliver(F&& apply) {
  const uint64_t epoch = epoch_.load();
  link_.toClient(*app_, [this, alive = std::weak_ptr<char>(alive_), epoch, apply = std::forward<F>(apply)] {
    if (alive.expired() || epoch != epoch_.load()) return;
    apply();
  });
}

}  // namespace td
