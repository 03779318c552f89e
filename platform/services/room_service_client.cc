#include "platform/services/room_service_client.h"

#include <algorithm>

#include "platform/engine/app.h"

namespace td {

// Receives the hub's messages (on whatever thread made the hub call) and queues each one to the App, where
// it updates this device's room copy and then reaches the game's listeners.
class RoomServiceClient::HubListener final : public RoomHubListener {
 public:
  explicit HubListener(RoomServiceClient& owner) : o_(owner) {}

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
      o.connected_ = false;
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
  RoomServiceClient& o_;
};

RoomServiceClient::RoomServiceClient(LinkFactory makeLink, LinkSimulation link, std::shared_ptr<void> owner)
    : link_(link, 1), owner_(std::move(owner)), listener_(std::make_unique<HubListener>(*this)) {
  hubLink_ = makeLink(*listener_, [this](const char* verb, const ServiceError& error) { logRefusal(verb, error); });
}

RoomServiceClient::~RoomServiceClient() {
  // The link goes first: after that nothing calls listener_ again.
  hubLink_.reset();
}

void RoomServiceClient::send(std::function<void()> work) {
  std::weak_ptr<char> alive = alive_;
  link_.toService(*app_, [alive, work = std::move(work)] {
    if (!alive.expired()) work();
  });
}

void RoomServiceClient::deliver(std::function<void()> apply) {
  std::weak_ptr<char> alive = alive_;
  const uint64_t epoch = epoch_.load();
  link_.toClient(*app_, [this, alive, epoch, apply = std::move(apply)] {
    if (alive.expired() || epoch != epoch_.load()) return;
    apply();
  });
}

// Called on the thread that ran the verb (the App's, or the network link's delivery on the App).
void RoomServiceClient::logRefusal(const char* verb, const ServiceError& error) {
  if (app_) app_->log().error(std::string("RoomService: ") + verb + " refused: " + error.message);
}

bool RoomServiceClient::connect(const std::string& gameVersion) {
  if (state_ != RoomClientState::Disconnected) return false;
  App* app = App::currentOrNull();
  if (!app) return false;
  app_ = app;
  state_ = RoomClientState::Connecting;
  room_.reset();
  localActor_ = 0;
  send([this, auth = authValues(), gameVersion] {
    epoch_.fetch_add(1);
    connected_ = true;
    hubLink_->connect(auth, gameVersion);
  });
  return true;
}

void RoomServiceClient::setPlayerName(const std::string& nickName) {
  nickName_ = nickName;
  if (state_ == RoomClientState::Disconnected || !app_) return;
  send([this, nickName] { hubLink_->setPlayerName(nickName); });
}

bool RoomServiceClient::joinLobby() {
  if (state_ != RoomClientState::ConnectedToMaster) return false;
  send([this] { hubLink_->joinLobby(); });
  return true;
}

void RoomServiceClient::disconnect() {
  if (state_ == RoomClientState::Disconnected || state_ == RoomClientState::Disconnecting) return;
  state_ = RoomClientState::Disconnecting;
  send([this] { hubLink_->disconnect(DisconnectCause::ClientDisconnect); });
}

void RoomServiceClient::setApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  ++pauseArm_;
  if (!paused || !app_ || state_ == RoomClientState::Disconnected) return;
  // Past the background timeout the connection is dropped, as a real transport stops answering.
  std::weak_ptr<char> alive = alive_;
  const uint64_t arm = pauseArm_;
  app_->post(
      [this, alive, arm] {
        if (alive.expired() || !paused_ || arm != pauseArm_ || !connected_) return;
        hubLink_->disconnect(DisconnectCause::BackgroundTimeout);
      },
      backgroundTimeout());
}

void RoomServiceClient::simulateConnectionLoss() {
  if (connected_) hubLink_->disconnect(DisconnectCause::ConnectionLost);
}

bool RoomServiceClient::canJoin() const {
  return state_ == RoomClientState::ConnectedToMaster || state_ == RoomClientState::InLobby;
}

void RoomServiceClient::beginJoin() {
  stateBeforeJoin_ = state_;
  state_ = RoomClientState::Joining;
}

void RoomServiceClient::endFailedJoin() {
  if (state_ == RoomClientState::Joining) state_ = stateBeforeJoin_;
}

bool RoomServiceClient::joinRandomRoom(const Properties& expected, int expectedMaxPlayers) {
  if (!canJoin()) return false;
  beginJoin();
  send([this, expected, expectedMaxPlayers] {
    hubLink_->joinRandomRoom(expected, expectedMaxPlayers);
  });
  return true;
}

bool RoomServiceClient::createRoom(const std::optional<std::string>& name, const RoomOptions& options) {
  if (!canJoin()) return false;
  beginJoin();
  send([this, name, options] { hubLink_->createRoom(name, options); });
  return true;
}

bool RoomServiceClient::joinRoom(const std::string& name) {
  if (!canJoin()) return false;
  beginJoin();
  send([this, name] { hubLink_->joinRoom(name); });
  return true;
}

std::vector<RoomListEntry> RoomServiceClient::getRoomList() const {
  if (state_ != RoomClientState::InLobby) return {};
  return hubLink_->roomList();
}

bool RoomServiceClient::setRoomOpen(bool open) {
  if (state_ != RoomClientState::InRoom) return false;
  send([this, open] { hubLink_->setRoomOpen(open); });
  return true;
}

bool RoomServiceClient::setRoomVisible(bool visible) {
  if (state_ != RoomClientState::InRoom) return false;
  send([this, visible] { hubLink_->setRoomVisible(visible); });
  return true;
}

bool RoomServiceClient::setRoomProperties(const Properties& changes) {
  if (state_ != RoomClientState::InRoom) return false;
  send([this, changes] {
    hubLink_->setRoomProperties(changes);
  });
  return true;
}

RoomPlayer RoomServiceClient::localPlayer() const {
  if (room_)
    for (const RoomPlayer& p : room_->players)
      if (p.actorId == localActor_) return p;
  const std::string& user = authValues().userId;
  return RoomPlayer{0, nickName_.empty() ? user : nickName_, user};
}

bool RoomServiceClient::raiseEvent(uint8_t code, const EventContent& content, bool /*reliable*/) {
  if (state_ != RoomClientState::InRoom) return false;
  send(
      [this, code, content] { hubLink_->raiseEvent(code, content); });
  return true;
}

bool RoomServiceClient::leaveRoom() {
  if (state_ != RoomClientState::InRoom) return false;
  state_ = RoomClientState::Leaving;
  send([this] { hubLink_->leaveRoom(); });
  return true;
}

}  // namespace td
