#include "server/room_hub.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "server/random_secret.h"
#include "server/text_checks.h"

namespace td {

struct RoomHub::Member {
  // A seat whose connection was lost in a running match: what the room says meanwhile waits here for it.
  struct Away {
    int64_t since = 0;
    std::mutex mutex;  // senders append with the hub's lock shared
    std::vector<std::function<void(RoomHubListener&)>> backlog;
    bool overflow = false;
  };
  int actorId = 0;
  RoomConnectionId connection = 0;  // 0 while away
  std::string userId;
  std::shared_ptr<std::atomic<int>> eventsTaken = std::make_shared<std::atomic<int>>(0);  // from this seat
  std::shared_ptr<Away> away;
};

struct RoomHub::Room {
  std::string name;
  uint64_t seq = 0;
  std::string appVersion;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  Properties properties;
  std::vector<std::string> lobbyKeys;
  std::vector<Member> members;  // entry order
  int nextActorId = 1;
  int masterActorId = 0;
};

struct RoomHub::Connection {
  enum class State { Master, Lobby, InRoom };
  RoomHubListener* listener = nullptr;
  std::string userId;
  std::string appVersion;
  State state = State::Master;
  Room* room = nullptr;
  int actorId = 0;
  // The event budget (raiseEvent runs under the shared lock, so it has a lock of its own).
  std::mutex budgetMutex;
  double eventTokens = 0;
  int64_t budgetAtMs = 0;
};

RoomHub::RoomHub(AccessTokenVerifier& verifier, RoomHubSettings settings, const ServiceClock* clock)
    : verifier_(verifier), settings_(settings), clock_(clock ? clock : &systemClock_) {}

RoomHub::~RoomHub() = default;

RoomHub::Connection* RoomHub::find(RoomConnectionId id) {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : it->second.get();
}

const RoomHub::Connection* RoomHub::find(RoomConnectionId id) const {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : it->second.get();
}

RoomPlayer RoomHub::playerOf(const Connection& c) const { return RoomPlayer{c.actorId, c.userId, c.userId}; }
RoomPlayer RoomHub::playerOf(const Member& m) const { return RoomPlayer{m.actorId, m.userId, m.userId}; }

// Says `f` to the member now, or keeps it for when the member's player comes back.
template <class F>
void RoomHub::tell(const Member& m, F&& f) {
  if (!m.away) {
    if (Connection* c = find(m.connection)) f(*c->listener);
    return;
  }
  std::lock_guard lock(m.away->mutex);
  if (m.away->backlog.size() >= settings_.maxAwayBacklog) {
    m.away->overflow = true;
    return;
  }
  m.away->backlog.emplace_back(std::forward<F>(f));
}

RoomSnapshot RoomHub::snapshotOf(const Room& room) const {
  RoomSnapshot s;
  s.name = room.name;
  s.maxPlayers = room.maxPlayers;
  s.isOpen = room.isOpen;
  s.isVisible = room.isVisible;
  s.customProperties = room.properties;
  s.lobbyProperties = room.lobbyKeys;
  s.masterActorId = room.masterActorId;
  for (const auto& m : room.members) s.players.push_back(playerOf(m));
  return s;
}

DirectoryRoom RoomHub::listingOf(const Room& room) const {
  DirectoryRoom d{room.name, room.appVersion, room.maxPlayers, room.isOpen, room.isVisible, {}, {}};
  for (const auto& key : room.lobbyKeys)
    if (auto p = room.properties.find(key); p != room.properties.end()) d.lobbyProperties.emplace(key, p->second);
  for (const auto& m : room.members) d.members.push_back(m.userId);
  return d;
}

// The failure a directory's refused seat claim is reported as.
static std::pair<RoomErrorCode, const char*> claimFailure(SeatClaim claim) {
  switch (claim) {
    case SeatClaim::RoomClosed: return {RoomErrorCode::RoomClosed, "Room is closed"};
    case SeatClaim::RoomFull: return {RoomErrorCode::RoomFull, "Room is full"};
    case SeatClaim::InAnotherRoom: return {RoomErrorCode::UserAlreadyInRoom, "This player is in another room"};
    case SeatClaim::NameTaken: return {RoomErrorCode::NameTaken, "A room with this name exists already"};
    default: return {RoomErrorCode::RoomNotFound, "Room does not exist"};
  }
}

bool RoomHub::userInRoom(const Room& room, const std::string& userId) const {
  return std::any_of(room.members.begin(), room.members.end(),
                     [&](const Member& m) { return m.userId == userId; });
}

std::optional<std::string> RoomHub::checkProperties(const Properties& props) const {
  if (props.size() > settings_.maxProperties) return fmt::format("At most {} properties", settings_.maxProperties);
  for (const auto& [key, value] : props) {
    if (auto e = checkText("Property key", key, 1, settings_.maxPropertyKeyBytes)) return e->message;
    if (const auto* text = std::get_if<std::string>(&value))
      if (auto e = checkText(fmt::format("Property {}", key), *text, 0, settings_.maxPropertyValueBytes, true))
        return e->message;
  }
  return std::nullopt;
}

// ------------------------------------------------------------------------------------------ connecting

RoomConnectionId RoomHub::connect(RoomHubListener& listener, const AuthValues& auth, std::string_view appVersion) {
  const auto refuse = [&](const std::string& message) {
    listener.onCustomAuthenticationFailed(message);
    listener.onDisconnected(DisconnectCause::AuthenticationFailed);
    return RoomConnectionId{0};
  };
  if (checkText("User id", auth.userId, 1, settings_.maxUserIdBytes)) return refuse("Invalid user id");
  if (checkText("Application version", appVersion, 1, settings_.maxAppVersionBytes))
    return refuse("Invalid application version");
  if (auto it = auth.parameters.find("username"); it != auth.parameters.end() && it->second != auth.userId)
    return refuse("The user name does not match the user id");
  auto token = auth.parameters.find("Token");
  // The check may reach the backend's store: it runs before the hub's lock is taken.
  if (token == auth.parameters.end() || !verifier_.verifyAccessToken(auth.userId, token->second, {}))
    return refuse("Invalid authentication token");

  std::lock_guard lock(mutex_);
  if (connections_.size() >= settings_.maxConnections) {
    listener.onDisconnected(DisconnectCause::ReplacedOrServerShutdown);
    return 0;
  }
  const RoomConnectionId id = nextId_++;
  auto c = std::make_unique<Connection>();
  c->listener = &listener;
  c->userId = auth.userId;
  c->appVersion = std::string(appVersion);
  c->eventTokens = settings_.eventBurst;
  c->budgetAtMs = clock_->nowMillis();
  connections_.emplace(id, std::move(c));
  listener.onConnectedToMaster();
  return id;
}

Result<> RoomHub::setPlayerName(RoomConnectionId id, std::string_view name) {
  std::lock_guard lock(mutex_);
  Connection* c = find(id);
  if (!c) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  if (name != c->userId)
    return serviceError(ServiceErrorCode::Forbidden, "The nick name must be the signed-in player id");
  return {};
}

Result<> RoomHub::joinLobby(RoomConnectionId id) {
  std::lock_guard lock(mutex_);
  Connection* c = find(id);
  if (!c) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  if (c->state == Connection::State::InRoom)
    return serviceError(ServiceErrorCode::InvalidRequest, "Cannot join the lobby while in a room");
  c->state = Connection::State::Lobby;
  c->listener->onJoinedLobby();
  return {};
}

Result<> RoomHub::leaveLobby(RoomConnectionId id) {
  std::lock_guard lock(mutex_);
  Connection* c = find(id);
  if (!c) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  if (c->state != Connection::State::Lobby) return serviceError(ServiceErrorCode::InvalidRequest, "Not in the lobby");
  c->state = Connection::State::Master;
  c->listener->onLeftLobby();
  return {};
}

// ------------------------------------------------------------------------------------ entering rooms

void RoomHub::enter(RoomConnectionId id, Connection& c, Room& room, bool created) {
  if (c.state == Connection::State::Lobby) c.listener->onLeftLobby();
  const int actor = room.nextActorId++;
  Member member;
  member.actorId = actor;
  member.connection = id;
  member.userId = c.userId;
  room.members.push_back(std::move(member));
  if (created) room.masterActorId = actor;
  c.state = Connection::State::InRoom;
  c.room = &room;
  c.actorId = actor;
  if (created) c.listener->onCreatedRoom();
  c.listener->onJoinedRoom(snapshotOf(room), actor);
  const RoomPlayer newcomer = playerOf(c);
  for (const auto& m : room.members)
    if (m.connection != id) tell(m, [newcomer](RoomHubListener& l) { l.onPlayerConnected(newcomer); });
}

std::optional<RemoteRoom> RoomHub::joinRandomRoom(RoomConnectionId id, const Properties& expected,
                                                  int expectedMaxPlayers) {
  std::lock_guard lock(mutex_);
  expireAwayLocked();
  Connection* c = find(id);
  if (!c) return std::nullopt;
  const auto fail = [&](RoomErrorCode code, const std::string& message) {
    c->listener->onRandomJoinFailed(code, message);
    return std::nullopt;
  };
  if (c->state == Connection::State::InRoom) return fail(RoomErrorCode::NotAllowedInState, "Already in a room");
  if (auto bad = checkProperties(expected)) return fail(RoomErrorCode::InvalidRequest, *bad);
  if (shared()) {
    // The directory picks the oldest match of every node and claims the seat there in one step.
    auto found = directory_->claimRandomSeat(c->appVersion, expected, expectedMaxPlayers, c->userId);
    if (!found) return fail(RoomErrorCode::NoMatchFound, "No match found");
    if (found->node != directory_->nodeId()) return found;
    auto it = rooms_.find(found->name);
    if (it == rooms_.end()) return fail(RoomErrorCode::NoMatchFound, "No match found");
    Room& room = *it->second;
    if (!room.isOpen || userInRoom(room, c->userId) || static_cast<int>(room.members.size()) >= room.maxPlayers) {
      directory_->releaseSeat(listingOf(room), c->userId);
      return fail(RoomErrorCode::NoMatchFound, "No match found");
    }
    if (directory_->claimSeat(listingOf(room), c->userId) != SeatClaim::Claimed)
      return fail(RoomErrorCode::NoMatchFound, "No match found");
    enter(id, *c, room, false);
    return std::nullopt;
  }
  for (auto& entry : roomsByAge_) {
    Room* room = entry.second;  // a plain variable: lambdas may not capture a structured binding (clang)
    if (room->appVersion != c->appVersion || !room->isOpen || !room->isVisible) continue;
    if (static_cast<int>(room->members.size()) >= room->maxPlayers) continue;
    if (expectedMaxPlayers != 0 && room->maxPlayers != expectedMaxPlayers) continue;
    const bool matches = std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
      if (std::find(room->lobbyKeys.begin(), room->lobbyKeys.end(), kv.first) == room->lobbyKeys.end()) return false;
      auto it = room->properties.find(kv.first);
      return it != room->properties.end() && it->second == kv.second;
    });
    if (!matches || userInRoom(*room, c->userId)) continue;
    enter(id, *c, *room, false);
    return std::nullopt;
  }
  return fail(RoomErrorCode::NoMatchFound, "No match found");
}

void RoomHub::createRoom(RoomConnectionId id, const std::optional<std::string>& name, const RoomOptions& options) {
  std::lock_guard lock(mutex_);
  expireAwayLocked();
  Connection* c = find(id);
  if (!c) return;
  const auto fail = [&](RoomErrorCode code, const std::string& message) {
    c->listener->onCreateRoomFailed(code, message);
  };
  if (c->state == Connection::State::InRoom) return fail(RoomErrorCode::NotAllowedInState, "Already in a room");
  if (name)
    if (auto e = checkText("Room name", *name, 1, settings_.maxRoomNameBytes))
      return fail(RoomErrorCode::InvalidRequest, e->message);
  if (options.maxPlayers < 0 || options.maxPlayers > settings_.maxPlayersPerRoom)
    return fail(RoomErrorCode::InvalidRequest, fmt::format("maxPlayers must be 0 to {}", settings_.maxPlayersPerRoom));
  if (auto bad = checkProperties(options.customProperties)) return fail(RoomErrorCode::InvalidRequest, *bad);
  if (options.lobbyProperties.size() > settings_.maxProperties)
    return fail(RoomErrorCode::InvalidRequest, fmt::format("At most {} lobby properties", settings_.maxProperties));
  for (const auto& key : options.lobbyProperties)
    if (auto e = checkText("Lobby property key", key, 1, settings_.maxPropertyKeyBytes))
      return fail(RoomErrorCode::InvalidRequest, e->message);
  if (rooms_.size() >= settings_.maxRooms) return fail(RoomErrorCode::ServerFull, "The room service is full");

  std::string roomName;
  if (name) {
    if (rooms_.contains(*name)) return fail(RoomErrorCode::NameTaken, "A room with this name exists already");
    roomName = *name;
  } else {
    do roomName = randomHex(8);
    while (rooms_.contains(roomName));
  }
  auto room = std::make_unique<Room>();
  room->name = roomName;
  room->appVersion = c->appVersion;
  room->maxPlayers = options.maxPlayers == 0 ? settings_.maxPlayersPerRoom : options.maxPlayers;
  room->isOpen = options.isOpen;
  room->isVisible = options.isVisible;
  for (const auto& [key, value] : options.customProperties)
    if (!std::holds_alternative<std::monostate>(value)) room->properties.emplace(key, value);
  room->lobbyKeys = options.lobbyProperties;
  if (shared()) {
    // The name must be free on every node, and the creator seated nowhere else.
    DirectoryRoom listing = listingOf(*room);
    listing.members.push_back(c->userId);
    SeatClaim listed = directory_->listRoom(listing);
    for (int attempt = 0; !name && listed == SeatClaim::NameTaken && attempt < 8; ++attempt) {
      do room->name = listing.name = randomHex(8);
      while (rooms_.contains(room->name));
      listed = directory_->listRoom(listing);
    }
    if (listed != SeatClaim::Claimed) {
      const auto [code, message] = claimFailure(listed);
      return fail(code, message);
    }
    roomName = room->name;
  }
  room->seq = nextRoomSeq_++;
  Room& ref = *room;
  roomsByAge_.emplace(room->seq, room.get());
  rooms_.emplace(roomName, std::move(room));
  enter(id, *c, ref, true);
}

std::optional<RemoteRoom> RoomHub::joinRoom(RoomConnectionId id, std::string_view name) {
  std::lock_guard lock(mutex_);
  expireAwayLocked();
  Connection* c = find(id);
  if (!c) return std::nullopt;
  const auto fail = [&](RoomErrorCode code, const std::string& message) {
    c->listener->onJoinRoomFailed(code, message);
    return std::nullopt;
  };
  if (c->state == Connection::State::InRoom) return fail(RoomErrorCode::NotAllowedInState, "Already in a room");
  if (auto e = checkText("Room name", name, 1, settings_.maxRoomNameBytes))
    return fail(RoomErrorCode::InvalidRequest, e->message);
  auto it = rooms_.find(name);
  if (it == rooms_.end() && shared()) {
    if (auto remote = directory_->locate(c->appVersion, std::string(name)); remote && remote->node != directory_->nodeId())
      return remote;
  }
  if (it == rooms_.end() || it->second->appVersion != c->appVersion)
    return fail(RoomErrorCode::RoomNotFound, "Room does not exist");
  Room& room = *it->second;
  if (!room.isOpen) return fail(RoomErrorCode::RoomClosed, "Room is closed");
  if (static_cast<int>(room.members.size()) >= room.maxPlayers) return fail(RoomErrorCode::RoomFull, "Room is full");
  if (userInRoom(room, c->userId)) return fail(RoomErrorCode::UserAlreadyInRoom, "This player is in the room already");
  if (shared()) {
    if (const SeatClaim claim = directory_->claimSeat(listingOf(room), c->userId); claim != SeatClaim::Claimed) {
      const auto [code, message] = claimFailure(claim);
      return fail(code, message);
    }
  }
  enter(id, *c, room, false);
  return std::nullopt;
}

std::vector<RoomListEntry> RoomHub::roomList(RoomConnectionId id) const {
  std::lock_guard lock(mutex_);
  std::vector<RoomListEntry> out;
  const Connection* c = find(id);
  if (!c || c->state != Connection::State::Lobby) return out;
  if (shared()) return directory_->list(c->appVersion);
  for (const auto& [seq, room] : roomsByAge_) {
    if (!room->isVisible || room->appVersion != c->appVersion) continue;
    RoomListEntry e{room->name, static_cast<int>(room->members.size()), room->maxPlayers, room->isOpen, {}};
    for (const auto& key : room->lobbyKeys)
      if (auto p = room->properties.find(key); p != room->properties.end()) e.lobbyProperties.emplace(key, p->second);
    out.push_back(std::move(e));
  }
  return out;
}

// ------------------------------------------------------------------------------------- inside a room

void RoomHub::broadcastProperties(const Room& room) {
  if (directory_) directory_->roomChanged(listingOf(room));
  for (const auto& m : room.members)
    tell(m, [p = room.properties, open = room.isOpen, visible = room.isVisible](RoomHubListener& l) {
      l.onRoomPropertiesChanged(p, open, visible);
    });
}

Result<> RoomHub::setRoomOpen(RoomConnectionId id, bool open) {
  std::lock_guard lock(mutex_);
  Connection* c = find(id);
  if (!c || !c->room) return serviceError(ServiceErrorCode::InvalidRequest, "Not in a room");
  if (c->room->isOpen != open) {
    c->room->isOpen = open;
    broadcastProperties(*c->room);
  }
  return {};
}

Result<> RoomHub::setRoomVisible(RoomConnectionId id, bool visible) {
  std::lock_guard lock(mutex_);
  Connection* c = find(id);
  if (!c || !c->room) return serviceError(ServiceErrorCode::InvalidRequest, "Not in a room");
  if (c->room->isVisible != visible) {
    c->room->isVisible = visible;
    broadcastProperties(*c->room);
  }
  return {};
}

Result<> RoomHub::setRoomProperties(RoomConnectionId id, const Properties& changes) {
  std::lock_guard lock(mutex_);
  Connection* c = find(id);
  if (!c || !c->room) return serviceError(ServiceErrorCode::InvalidRequest, "Not in a room");
  // Players who join later read the properties as the master's (the bot plan, the first seat).
  if (c->actorId != c->room->masterActorId)
    return serviceError(ServiceErrorCode::Forbidden, "Only the room's master changes its properties");
  if (auto bad = checkProperties(changes)) return serviceError(ServiceErrorCode::InvalidRequest, *bad);
  Properties next = c->room->properties;
  for (const auto& [key, value] : changes) {
    if (std::holds_alternative<std::monostate>(value))
      next.erase(key);
    else
      next[key] = value;
  }
  if (next.size() > settings_.maxProperties)
    return serviceError(ServiceErrorCode::InvalidRequest,
                        fmt::format("At most {} properties", settings_.maxProperties));
  c->room->properties = std::move(next);
  broadcastProperties(*c->room);
  return {};
}

Result<> RoomHub::raiseEvent(RoomConnectionId id, uint8_t code, const EventContent& content) {
  // Shared: events of different senders may be handed to their receivers at once. One sender's events keep
  // their order, since a connection raises them one after another.
  std::shared_lock lock(mutex_);
  Connection* c = find(id);
  if (!c || !c->room) return serviceError(ServiceErrorCode::InvalidRequest, "Not in a room");
  if (const auto* text = std::get_if<std::string>(&content); text && text->size() > settings_.maxEventContentBytes)
    return serviceError(ServiceErrorCode::InvalidRequest,
                        fmt::format("Event content is longer than {} bytes", settings_.maxEventContentBytes));
  {
    std::lock_guard budget(c->budgetMutex);
    const int64_t now = clock_->nowMillis();
    c->eventTokens = std::min(settings_.eventBurst,
                              c->eventTokens + static_cast<double>(std::max<int64_t>(0, now - c->budgetAtMs)) *
                                                   settings_.maxEventsPerSecond / 1000.0);
    c->budgetAtMs = now;
    if (c->eventTokens < 1)
      return serviceError(ServiceErrorCode::LimitExceeded,
                          fmt::format("Event rate limit exceeded: at most {} events per second (burst {})",
                                      settings_.maxEventsPerSecond, settings_.eventBurst));
    c->eventTokens -= 1;
  }
  for (const auto& m : c->room->members) {
    if (m.connection == id)
      m.eventsTaken->fetch_add(1);
    else
      tell(m, [code, content, actor = c->actorId](RoomHubListener& l) { l.onEvent(code, content, actor); });
  }
  return {};
}

// ------------------------------------------------------------------------------------------- leaving

void RoomHub::exitRoom(Connection& c) {
  Room& room = *c.room;
  c.room = nullptr;
  c.state = Connection::State::Master;
  const int actor = c.actorId;
  c.actorId = 0;
  removeMember(room, actor);
}

void RoomHub::removeMember(Room& room, int actorId) {
  auto it = std::find_if(room.members.begin(), room.members.end(), [&](const Member& m) { return m.actorId == actorId; });
  if (it == room.members.end()) return;
  const RoomPlayer leaver = playerOf(*it);
  if (it->away) --awaySeats_;
  room.members.erase(it);
  if (directory_) {
    if (room.members.empty()) directory_->unlistRoom(room.name);
    else directory_->releaseSeat(listingOf(room), leaver.userId);
  }
  if (room.members.empty()) {
    roomsByAge_.erase(room.seq);
    const std::string name = room.name;  // a copy: erasing destroys `room`
    rooms_.erase(name);
    return;
  }
  for (const auto& m : room.members) tell(m, [leaver](RoomHubListener& l) { l.onPlayerDisconnected(leaver); });
  if (room.masterActorId == leaver.actorId) {
    room.masterActorId = room.members.front().actorId;
    const RoomPlayer master = playerOf(room.members.front());
    for (const auto& m : room.members) tell(m, [master](RoomHubListener& l) { l.onMasterClientSwitched(master); });
  }
}

void RoomHub::goAway(Connection& c) {
  Room& room = *c.room;
  auto it = std::find_if(room.members.begin(), room.members.end(), [&](const Member& m) { return m.actorId == c.actorId; });
  c.room = nullptr;
  c.state = Connection::State::Master;
  c.actorId = 0;
  if (it == room.members.end()) return;
  it->connection = 0;
  it->away = std::make_shared<Member::Away>();
  it->away->since = clock_->nowMillis();
  ++awaySeats_;
  const RoomPlayer player = playerOf(*it);
  for (const auto& m : room.members)
    if (m.actorId != player.actorId) tell(m, [player](RoomHubListener& l) { l.onPlayerAway(player); });
}

void RoomHub::expireAwayLocked() {
  if (awaySeats_ == 0) return;
  const int64_t now = clock_->nowMillis();
  std::vector<std::pair<std::string, int>> expired;
  for (auto& [name, room] : rooms_)
    for (auto& m : room->members)
      if (m.away && now - m.away->since >= settings_.rejoinGraceMillis) expired.emplace_back(name, m.actorId);
  for (auto& [name, actor] : expired)
    if (auto it = rooms_.find(name); it != rooms_.end()) removeMember(*it->second, actor);
}

void RoomHub::expireAway() {
  std::lock_guard lock(mutex_);
  expireAwayLocked();
}

void RoomHub::rejoinRoom(RoomConnectionId id, std::string_view name) {
  std::lock_guard lock(mutex_);
  expireAwayLocked();
  Connection* c = find(id);
  if (!c) return;
  const auto fail = [&](RoomErrorCode code, const std::string& message) { c->listener->onJoinRoomFailed(code, message); };
  if (c->state == Connection::State::InRoom) return fail(RoomErrorCode::NotAllowedInState, "Already in a room");
  auto it = rooms_.find(name);
  if (it == rooms_.end()) return fail(RoomErrorCode::RoomNotFound, "No seat to come back to: the room is gone");
  Room& room = *it->second;
  auto m = std::find_if(room.members.begin(), room.members.end(),
                        [&](const Member& x) { return x.userId == c->userId && x.away; });
  if (m == room.members.end() || m->away->overflow)
    return fail(RoomErrorCode::RoomNotFound, "No seat to come back to in this room");
  if (c->state == Connection::State::Lobby) c->listener->onLeftLobby();
  const std::shared_ptr<Member::Away> away = std::move(m->away);
  m->away.reset();
  --awaySeats_;
  m->connection = id;
  c->state = Connection::State::InRoom;
  c->room = &room;
  c->actorId = m->actorId;
  c->listener->onRejoinedRoom(snapshotOf(room), m->actorId, m->eventsTaken->load());
  for (auto& said : away->backlog) said(*c->listener);
  const RoomPlayer player = playerOf(*m);
  for (const auto& other : room.members)
    if (other.actorId != player.actorId) tell(other, [player](RoomHubListener& l) { l.onPlayerReturned(player); });
}

Result<> RoomHub::leaveRoom(RoomConnectionId id) {
  std::lock_guard lock(mutex_);
  Connection* c = find(id);
  if (!c || !c->room) return serviceError(ServiceErrorCode::InvalidRequest, "Not in a room");
  exitRoom(*c);
  c->listener->onLeftRoom();
  c->listener->onConnectedToMaster();
  return {};
}

void RoomHub::disconnect(RoomConnectionId id, DisconnectCause cause) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection& c = *it->second;
  // A connection lost while its match runs (the room is closed) keeps its seat for the grace period.
  const bool lost = cause == DisconnectCause::ConnectionLost || cause == DisconnectCause::BackgroundTimeout;
  if (c.room && lost && !c.room->isOpen && settings_.rejoinGraceMillis > 0)
    goAway(c);
  else if (c.room)
    exitRoom(c);
  c.listener->onDisconnected(cause);
  connections_.erase(it);
}

std::size_t RoomHub::roomCount() const {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}

std::size_t RoomHub::connectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

std::optional<RoomSnapshot> RoomHub::roomSnapshot(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(name);
  if (it == rooms_.end()) return std::nullopt;
  return snapshotOf(*it->second);
}

}  // namespace td
