/*
 * Turns the game's room verbs into calls on a hub link, and the hub's messages into changes of
 * local state followed by listener callbacks. A verb checks state_, moves it where needed and
 * queues the link call through send; the answer returns through HubListener and deliver. epoch_
 * rises with each connection attempt, and deliver compares it to drop messages queued under an
 * earlier one. While rejoining_ is set, the connect, disconnect and join-failure messages feed the
 * recovery of a lost seat instead of reaching the game. connect has to come before the other
 * verbs, because it sets the app_ that send and deliver use.
 */
#include "platform/services/room_service_client.h"

#include <fmt/format.h>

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
      if (o.rejoining_) {
        // Connected again: ask for the seat; the room copy and the state stay as they are meanwhile.
        o.send([&o, name = o.room_ ? o.room_->name : std::string()] { o.hubLink_->rejoinRoom(name); });
        return;
      }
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
      // A drop during an attempt must not go through startRejoin again: the deadline set at the
      // first loss stays, so repeated failures cannot stretch the grace.
      if (o.rejoining_) {
        o.connected_ = false;
        o.tryRejoin(1.0);  // the attempt failed: again in a second, while the grace lasts
        return;
      }
      // Asked before anything is reset, because the decision reads state_ and room_ as they were
      // when the connection went.
      if (o.shouldRejoin(cause)) {
        o.startRejoin(cause);
        return;
      }
      o.state_ = RoomClientState::Disconnected;
      o.connected_ = false;
      // The copy goes before the listeners run, so room() is already null inside their
      // onDisconnected.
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
      // A join may be under way when the lobby is left. Without this, its failure would put the
      // state back to InLobby.
      if (o.stateBeforeJoin_ == RoomClientState::InLobby) o.stateBeforeJoin_ = RoomClientState::ConnectedToMaster;
      o.forEachListener([](RoomServiceListener& l) { l.onLeftLobby(); });
    });
  }
  // The state stays as it is here; the room is entered when onJoinedRoom brings the snapshot and
  // the actor id.
  void onCreatedRoom() override {
    o_.deliver([&o = o_] { o.forEachListener([](RoomServiceListener& l) { l.onCreatedRoom(); }); });
  }
  void onJoinedRoom(const RoomSnapshot& room, int localActorId) override {
    o_.deliver([&o = o_, room, localActorId] {
      // rejoined counts the hub's eventsTaken from the start of this list, so events of an earlier
      // room must not remain in it.
      o.raisedInRoom_.clear();
      o.room_ = room;
      o.localActor_ = localActorId;
      o.state_ = RoomClientState::InRoom;
      o.forEachListener([](RoomServiceListener& l) { l.onJoinedRoom(); });
    });
  }
  void onCreateRoomFailed(RoomErrorCode code, const std::string& message) override {
    o_.deliver([&o = o_, code, message] {
      // The state leaves Joining before the listeners run, so one of them can start another join
      // from its callback; canJoin would refuse it otherwise.
      o.endFailedJoin();
      o.forEachListener([&](RoomServiceListener& l) { l.onCreateRoomFailed(code, message); });
    });
  }
  void onJoinRoomFailed(RoomErrorCode code, const std::string& message) override {
    o_.deliver([&o = o_, code, message] {
      // A refused rejoinRoom arrives as a join failure too. The game asked for no join, so its
      // listeners hear onDisconnected through giveUpRejoin instead.
      if (o.rejoining_) {
        if (o.app_) o.app_->log().error("RoomService: no seat to come back to: " + message);
        o.giveUpRejoin();
        return;
      }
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
      // This holds even when the room was entered from the lobby: getRoomList then answers nothing
      // until onJoinedLobby arrives again.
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
      // Matched by actor id alone; an id that is not in the copy removes nothing.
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
        // The whole map is replaced, not merged, so the message has to carry the full set and not
        // just the changes given to setRoomProperties.
        o.room_->customProperties = customProperties;
        // shouldRejoin reads this flag too: a lost connection is recovered only in a closed room.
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
  // An away player stays in the room copy, since the seat may be taken up again;
  // onPlayerDisconnected is what removes one.
  void onPlayerAway(const RoomPlayer& player) override {
    o_.deliver([&o = o_, player] { o.forEachListener([&](RoomServiceListener& l) { l.onPlayerAway(player); }); });
  }
  void onPlayerReturned(const RoomPlayer& player) override {
    o_.deliver([&o = o_, player] { o.forEachListener([&](RoomServiceListener& l) { l.onPlayerReturned(player); }); });
  }
  void onRejoinedRoom(const RoomSnapshot& room, int localActorId, int eventsTaken) override {
    o_.deliver([&o = o_, room, localActorId, eventsTaken] { o.rejoined(room, localActorId, eventsTaken); });
  }

 private:
  RoomServiceClient& o_;
};

// The listener is built before the factory runs, because the link is handed a reference to it.
RoomServiceClient::RoomServiceClient(LinkFactory makeLink, LinkSimulation link, std::shared_ptr<void> owner)
    : link_(link, 1), owner_(std::move(owner)), listener_(std::make_unique<HubListener>(*this)) {
  hubLink_ = makeLink(*listener_, [this](const char* verb, const ServiceError& error) { logRefusal(verb, error); });
}

// owner_ and alive_ are released after this body, with the other members. What the hub lives in
// thus outlasts the link, and closures still queued on the App find alive_ expired and do nothing.
RoomServiceClient::~RoomServiceClient() {
  // The link goes first: after that nothing calls listener_ again.
  hubLink_.reset();
}

// Called on the thread that ran the verb (the App's, or the network link's delivery on the App).
void RoomServiceClient::logRefusal(const char* verb, const ServiceError& error) {
  if (app_) app_->log().error(std::string("RoomService: ") + verb + " refused: " + error.message);
}

// Returns false, changing nothing, unless the state is Disconnected and there is a current App.
// True means only that the attempt is queued; its outcome arrives through the listeners. The
// credentials are copied now, so later changes to them do not touch this attempt.
bool RoomServiceClient::connect(const std::string& gameVersion) {
  if (state_ != RoomClientState::Disconnected) return false;
  App* app = App::currentOrNull();
  if (!app) return false;
  app_ = app;
  gameVersion_ = gameVersion;
  state_ = RoomClientState::Connecting;
  room_.reset();
  localActor_ = 0;
  send([this, auth = authValues(), gameVersion] {
    // Raised in the queued closure, right before the link call: messages made for the previous
    // connection are dropped, while answers made during connect already carry the new number.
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
  // With this cleared, a waiting tryRejoin and the give-up timer return at once. The state
  // Disconnecting then keeps shouldRejoin false, so the coming onDisconnected takes its ordinary
  // path.
  rejoining_ = false;
  state_ = RoomClientState::Disconnecting;
  send([this] { hubLink_->disconnect(DisconnectCause::ClientDisconnect); });
}

void RoomServiceClient::setApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // Each change of the pause gets a new number, so a timer can tell whether its own pause still
  // lasts. Pause, resume, pause gives 1, 2, 3: the first timer holds 1 and does nothing, even
  // though the device is paused again when it fires.
  ++pauseArm_;
  if (!paused || !app_ || state_ == RoomClientState::Disconnected) return;
  // Past the background timeout the connection is dropped, as a real transport stops answering.
  std::weak_ptr<char> alive = alive_;
  const uint64_t arm = pauseArm_;
  app_->post(
      [this, alive, arm] {
        if (alive.expired() || !paused_ || arm != pauseArm_ || !connected_) return;
        // Goes straight to the link rather than through send, so no simulated latency comes before
        // the drop.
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
  // Callers check canJoin first, so this holds ConnectedToMaster or InLobby and never Joining.
  stateBeforeJoin_ = state_;
  state_ = RoomClientState::Joining;
}

void RoomServiceClient::endFailedJoin() {
  // If disconnect was called while the join was under way, the state is Disconnecting, and a late
  // failure must not undo that.
  if (state_ == RoomClientState::Joining) state_ = stateBeforeJoin_;
}

// As with createRoom and joinRoom, the state Joining refuses a second join until the first one is
// answered.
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

// Without a room, or when the copy lacks localActor_, the answer has actor id 0 and the nickname,
// or the user id if no nickname is set.
RoomPlayer RoomServiceClient::localPlayer() const {
  if (room_)
    for (const RoomPlayer& p : room_->players)
      if (p.actorId == localActor_) return p;
  const std::string& user = authValues().userId;
  return RoomPlayer{0, nickName_.empty() ? user : nickName_, user};
}

bool RoomServiceClient::raiseEvent(uint8_t code, const EventContent& content, bool /*reliable*/) {
  if (state_ != RoomClientState::InRoom) return false;
  // Recorded before the check below, because an event raised during a rejoin goes out only when
  // rejoined reads this list. Its order must match the order of sending, as the hub's count is
  // used as an index into it.
  raisedInRoom_.emplace_back(code, content);
  if (rejoining_) return true;  // sent once back in the seat
  send(
      [this, code, content] { hubLink_->raiseEvent(code, content); });
  return true;
}

// ------------------------------------------------------------------ coming back to the seat

bool RoomServiceClient::shouldRejoin(DisconnectCause cause) const {
  // A disconnect that was asked for has another cause and is final. A grace of zero or less turns
  // the recovery off.
  const bool lost = cause == DisconnectCause::ConnectionLost || cause == DisconnectCause::BackgroundTimeout;
  return lost && rejoinGrace_ > 0 && state_ == RoomClientState::InRoom && room_ && !room_->isOpen && app_;
}

void RoomServiceClient::startRejoin(DisconnectCause cause) {
  rejoining_ = true;
  rejoinCause_ = cause;
  connected_ = false;
  // Set once for each loss. With the default grace of 60, a loss at time 100 gives the deadline
  // 160; the first attempt runs at 100.5 and the give-up timer fires at 162.
  rejoinDeadline_ = app_->unscaledTime() + rejoinGrace_;
  app_->log().info("RoomService: connection lost in a match; coming back to the seat");
  // A listener may leave the room or disconnect here. What is posted below then finds rejoining_
  // false and does nothing.
  forEachListener([](RoomServiceListener& l) { l.onConnectionDropped(); });
  tryRejoin(0.5);
  // An attempt that is never answered (a connect the service ignores) must not keep the match waiting: a
  // moment past the grace this drop ends as any lost connection.
  std::weak_ptr<char> alive = alive_;
  // If the seat is regained and lost again before the first timer fires, rejoining_ is true once
  // more. That timer holds 1 while drops_ is 2, so it does not cut the second grace short.
  const uint64_t drop = ++drops_;
  app_->post(
      [this, alive, drop] {
        if (alive.expired() || !rejoining_ || drop != drops_) return;
        app_->log().error("RoomService: no answer while coming back to the seat; the seat is given up");
        giveUpRejoin();
      },
      rejoinGrace_ + kRejoinAnswerMargin);
}

void RoomServiceClient::tryRejoin(double delay) {
  std::weak_ptr<char> alive = alive_;
  app_->post(
      [this, alive] {
        if (alive.expired() || !rejoining_) return;
        if (app_->unscaledTime() > rejoinDeadline_) return giveUpRejoin();
        // The deadline is tested first, so time spent unreachable or paused counts against the
        // grace and this waiting loop ends with it.
        if (!reachable_ || paused_) return tryRejoin(1.0);
        // No further attempt is posted from here. onConnectedToMaster goes on with rejoinRoom, or
        // onDisconnected calls tryRejoin again.
        send([this, auth = authValues(), version = gameVersion_] {
          epoch_.fetch_add(1);
          connected_ = true;
          hubLink_->connect(auth, version);
        });
      },
      delay);
}

void RoomServiceClient::giveUpRejoin() {
  rejoining_ = false;
  // Read before it is cleared below: a disconnect is sent only when the last attempt still counts
  // as connected.
  if (connected_) send([this] { hubLink_->disconnect(DisconnectCause::ClientDisconnect); });
  connected_ = false;
  epoch_.fetch_add(1);  // nothing more of this connection reaches the game
  state_ = RoomClientState::Disconnected;
  room_.reset();
  localActor_ = 0;
  raisedInRoom_.clear();
  // The listeners get the cause of the first drop, whatever the later attempts failed with.
  const DisconnectCause cause = rejoinCause_;
  forEachListener([&](RoomServiceListener& l) { l.onDisconnected(cause); });
}

void RoomServiceClient::rejoined(const RoomSnapshot& room, int localActorId, int eventsTaken) {
  // The answer may come after the game left, disconnected or the seat was given up; it must not
  // put the device back into the room.
  if (!rejoining_) return;
  rejoining_ = false;
  room_ = room;
  localActor_ = localActorId;
  state_ = RoomClientState::InRoom;
  // What the hub had not taken before the connection went, and what was raised meanwhile, in order.
  const size_t from = std::min(raisedInRoom_.size(), static_cast<size_t>(std::max(eventsTaken, 0)));
  // With 7 events raised and 5 taken, from is 5 and the events at 5 and 6 go again. A count of 9
  // is cut to 7 and sends nothing; a negative one becomes 0 and sends all. The list is kept whole,
  // so that a later drop can be counted from its start too.
  for (size_t i = from; i < raisedInRoom_.size(); ++i)
    send([this, e = raisedInRoom_[i]] { hubLink_->raiseEvent(e.first, e.second); });
  app_->log().info(fmt::format("RoomService: back in the seat; {} events sent again", raisedInRoom_.size() - from));
  // Called last, so that events a listener raises here go out behind the ones sent again.
  forEachListener([](RoomServiceListener& l) { l.onRejoinedRoom(); });
}

bool RoomServiceClient::leaveRoom() {
  if (state_ != RoomClientState::InRoom) return false;
  rejoining_ = false;
  raisedInRoom_.clear();
  // Once the state is no longer InRoom, a connection lost before onLeftRoom arrives starts no
  // rejoin.
  state_ = RoomClientState::Leaving;
  send([this] { hubLink_->leaveRoom(); });
  return true;
}

}  // namespace td
