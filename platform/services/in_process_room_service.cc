#include "platform/services/in_process_room_service.h"

#include <algorithm>

#include "platform/engine/app.h"

namespace td {

// Receives the hub's messages (on whatever thread made the hub call) and queues each one to the App, where
// it updates this device's room copy and then reaches the game's listeners.
class InProcessRoomService::HubListener final : public RoomHubListener {
 public:
  explicit HubListener(InProcessRoomService& owner) : o_(owner) {}

  void onConnectedToMaster() override {
    o_.deliver([&o = o_] {
      o.state_ = RoomClientState::ConnectedToMaster;
      o.forEachListener([](RoomServiceListener& l) { l.onConnectedToMaster(); });
    });
  }
  void onCustomAuthenticationFailed(const std::string& message) override {
    o_.deliver([&o = o_, message] {
      o.forEachListener([&](RoomServiceListener& l) { l.onCustomAuthenticationFailed(message); });
    });
  }
  void onDisconnected(DisconnectCause cause) override {
    o_.deliver([&o = o_, cause] {
      o.state_ = RoomClientState::Disconnected;
      o.connection_ = 0;
      o.room_.reset();
      o.localActor_ = 0;
      o.forEachListener([&](RoomServiceListener& l) { l.onDisconnected(cause); });
    });
  }
  void onJoinedLobby() override {
    o_.deliver([&o = o_] {
      o.state_ = RoomClientState::InLobby;
      o.forEachListener([](RoomServiceListener& l) { l.onJoinedLobby(); });
    });
  }
  void onLeftLobby() override {
    o_.deliver([&o = o_] {
      if (o.state_ == RoomClientState::InLobby) o.state_ = RoomClientState::ConnectedToMaster;
      if (o.stateBeforeJoin_ == RoomClientState::InLobby) o.stateBeforeJoin_ = RoomClientState::ConnectedToMaster;
      o.forEachListener([](RoomServiceListener& l) { l.onLeftLobby(); });
    });
  }
  void onCreatedRoom() override {
    o_.deliver([&o = o_] { o.forEachListener([](RoomServiceListener& l) { l.onCreatedRoom(); }); });
  }
  void onJoinedRoom(const RoomSnapshot& room, int localActorId) override {
    o_.deliver([&o = o_, room, localActorId] {
      o.room_ = room;
      o.localActor_ = localActorId;
      o.state_ = RoomClientState::InRoom;
      o.forEachListener([](RoomServiceListener& l) { l.onJoinedRoom(); });
    });
  }
  void onCreateRoomFailed(RoomErrorCode code, const std::string& message) override {
    o_.deliver([&o = o_, code, message] {
      o.endFailedJoin();
      o.forEachListener([&](RoomServiceListener& l) { l.onCreateRoomFailed(code, message); });
    });
  }
  void onJoinRoomFailed(RoomErrorCode code, const std::string& message) override {
    o_.deliver([&o = o_, code, message] {
      o.endFailedJoin();
      o.forEachListener([&](RoomServiceListener& l) { l.onJoinRoomFailed(code, message); });
    });
  }
  void onRandomJoinFailed(RoomErrorCode code, const std::string& message) override {
    o_.deliver([&o = o_, code, message] {
      o.endFailedJoin();
      o.forEachListener([&](RoomServiceListener& l) { l.onRandomJoinFailed(code, message); });
    });
  }
  void onLeftRoom() override {
    o_.deliver([&o = o_] {
      o.room_.reset();
      o.localActor_ = 0;
      o.state_ = RoomClientState::ConnectedToMaster;
      o.forEachListener([](RoomServiceListener& l) { l.onLeftRoom(); });
    });
  }
  void onPlayerConnected(const RoomPlayer& player) override {
    o_.deliver([&o = o_, player] {
      if (o.room_) o.room_->players.push_back(player);
      o.forEachListener([&](RoomServiceListener& l) { l.onPlayerConnected(player); });
    });
  }
  void onPlayerDisconnected(const RoomPlayer& player) override {
    o_.deliver([&o = o_, player] {
      if (o.room_) std::erase_if(o.room_->players, [&](const RoomPlayer& p) { return p.actorId == player.actorId; });
      o.forEachListener([&](RoomServiceListener& l) { l.onPlayerDisconnected(player); });
    });
  }
  void onMasterClientSwitched(const RoomPlayer& newMaster) override {
    o_.deliver([&o = o_, newMaster] {
      if (o.room_) o.room_->masterActorId = newMaster.actorId;
      o.forEachListener([&](RoomServiceListener& l) { l.onMasterClientSwitched(newMaster); });
    });
  }
  void onRoomPropertiesChanged(const Properties& customProperties, bool isOpen, bool isVisible) override {
    o_.deliver([&o = o_, customProperties, isOpen, isVisible] {
      if (o.room_) {
        o.room_->customProperties = customProperties;
        o.room_->isOpen = isOpen;
        o.room_->isVisible = isVisible;
      }
      o.forEachListener([&](RoomServiceListener& l) { l.onRoomPropertiesChanged(customProperties); });
    });
  }
  void onEvent(uint8_t code, const EventContent& content, int senderActorId) override {
    o_.deliver([&o = o_, code, content, senderActorId] {
      o.forEachListener([&](RoomServiceListener& l) { l.onEvent(code, content, senderActorId); });
    });
  }

 private:
  InProcessRoomService& o_;
};

InProcessRoomService::InProcessRoomService(std::shared_ptr<HostedServices> services, LinkSimulation link)
    : services_(std::move(services)), link_(link, 1), listener_(std::make_unique<HubListener>(*this)) {}

InProcessRoomService::~InProcessRoomService() {
  // After this returns the hub never calls listener_ again.
  if (connection_) services_->roomHub().disconnect(connection_, DisconnectCause::ClientDisconnect);
}

void InProcessRoomService::send(std::function<void()> work) {
  std::weak_ptr<char> alive = alive_;
  link_.toService(*app_, [alive, work = std::move(work)] {
    if (!alive.expired()) work();
  });
}

void InProcessRoomService::deliver(std::function<void()> apply) {
  std::weak_ptr<char> alive = alive_;
  const uint64_t epoch = epoch_.load();
  link_.toClient(*app_, [this, alive, epoch, apply = std::move(apply)] {
    if (alive.expired() || epoch != epoch_.load()) return;
    apply();
  });
}

void InProcessRoomService::logRefusal(const char* operation, const Result<>& result) {
  if (!result.ok() && app_)
    app_->log().error(std::string("RoomService: ") + operation + " refused: " + result.error().message);
}

bool InProcessRoomService::connect(const std::string& gameVersion) {
  if (state_ != RoomClientState::Disconnected) return false;
  App* app = App::currentOrNull();
  if (!app) return false;
  app_ = app;
  state_ = RoomClientState::Connecting;
  room_.reset();
  localActor_ = 0;
  send([this, auth = authValues(), gameVersion] {
    epoch_.fetch_add(1);
    connection_ = services_->roomHub().connect(*listener_, auth, gameVersion);
  });
  return true;
}

void InProcessRoomService::setPlayerName(const std::string& nickName) {
  nickName_ = nickName;
  if (state_ == RoomClientState::Disconnected || !app_) return;
  send([this, nickName] { logRefusal("setPlayerName", services_->roomHub().setPlayerName(connection_, nickName)); });
}

bool InProcessRoomService::joinLobby() {
  if (state_ != RoomClientState::ConnectedToMaster) return false;
  send([this] { logRefusal("joinLobby", services_->roomHub().joinLobby(connection_)); });
  return true;
}

void InProcessRoomService::disconnect() {
  if (state_ == RoomClientState::Disconnected || state_ == RoomClientState::Disconnecting) return;
  state_ = RoomClientState::Disconnecting;
  send([this] { services_->roomHub().disconnect(connection_, DisconnectCause::ClientDisconnect); });
}

void InProcessRoomService::setApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  ++pauseArm_;
  if (!paused || !app_ || state_ == RoomClientState::Disconnected) return;
  // Past the background timeout the connection is dropped, as a real transport stops answering.
  std::weak_ptr<char> alive = alive_;
  const uint64_t arm = pauseArm_;
  app_->post(
      [this, alive, arm] {
        if (alive.expired() || !paused_ || arm != pauseArm_ || !connection_) return;
        services_->roomHub().disconnect(connection_, DisconnectCause::BackgroundTimeout);
      },
      backgroundTimeout());
}

void InProcessRoomService::simulateConnectionLoss() {
  if (connection_) services_->roomHub().disconnect(connection_, DisconnectCause::ConnectionLost);
}

bool InProcessRoomService::canJoin() const {
  return state_ == RoomClientState::ConnectedToMaster || state_ == RoomClientState::InLobby;
}

void InProcessRoomService::beginJoin() {
  stateBeforeJoin_ = state_;
  state_ = RoomClientState::Joining;
}

void InProcessRoomService::endFailedJoin() {
  if (state_ == RoomClientState::Joining) state_ = stateBeforeJoin_;
}

bool InProcessRoomService::joinRandomRoom(const Properties& expected, int expectedMaxPlayers) {
  if (!canJoin()) return false;
  beginJoin();
  send([this, expected, expectedMaxPlayers] {
    services_->roomHub().joinRandomRoom(connection_, expected, expectedMaxPlayers);
  });
  return true;
}

bool InProcessRoomService::createRoom(const std::optional<std::string>& name, const RoomOptions& options) {
  if (!canJoin()) return false;
  beginJoin();
  send([this, name, options] { services_->roomHub().createRoom(connection_, name, options); });
  return true;
}

bool InProcessRoomService::joinRoom(const std::string& name) {
  if (!canJoin()) return false;
  beginJoin();
  send([this, name] { services_->roomHub().joinRoom(connection_, name); });
  return true;
}

std::vector<RoomListEntry> InProcessRoomService::getRoomList() const {
  if (state_ != RoomClientState::InLobby) return {};
  return services_->roomHub().roomList(connection_);
}

bool InProcessRoomService::setRoomOpen(bool open) {
  if (state_ != RoomClientState::InRoom) return false;
  send([this, open] { logRefusal("setRoomOpen", services_->roomHub().setRoomOpen(connection_, open)); });
  return true;
}

bool InProcessRoomService::setRoomVisible(bool visible) {
  if (state_ != RoomClientState::InRoom) return false;
  send([this, visible] { logRefusal("setRoomVisible", services_->roomHub().setRoomVisible(connection_, visible)); });
  return true;
}

bool InProcessRoomService::setRoomProperties(const Properties& changes) {
  if (state_ != RoomClientState::InRoom) return false;
  send([this, changes] {
    logRefusal("setRoomProperties", services_->roomHub().setRoomProperties(connection_, changes));
  });
  return true;
}

RoomPlayer InProcessRoomService::localPlayer() const {
  if (room_)
    for (const RoomPlayer& p : room_->players)
      if (p.actorId == localActor_) return p;
  const std::string& user = authValues().userId;
  return RoomPlayer{0, nickName_.empty() ? user : nickName_, user};
}

bool InProcessRoomService::raiseEvent(uint8_t code, const EventContent& content, bool /*reliable*/) {
  if (state_ != RoomClientState::InRoom) return false;
  send(
      [this, code, content] { logRefusal("raiseEvent", services_->roomHub().raiseEvent(connection_, code, content)); });
  return true;
}

bool InProcessRoomService::leaveRoom() {
  if (state_ != RoomClientState::InRoom) return false;
  state_ = RoomClientState::Leaving;
  send([this] { logRefusal("leaveRoom", services_->roomHub().leaveRoom(connection_)); });
  return true;
}

}  // namespace td
