/*
 * Lets a client of this node play in a room that lives on another node. Each Link owns a shared
 * Forward: while its state is Local, verbs go to the node's own hub link, and otherwise they are
 * sent over the bus to the host, where a Proxy replays them on its hub. The Proxy turns every hub
 * event into a bus message, which the origin decodes and hands to the client's listener. One
 * RoomForwarding plays both roles at once, keeping forwards by id for its own clients and proxies
 * by origin and link id for others. On the origin side a Forward's mutex is taken before
 * forwardsMutex_, never the other way round.
 */
#include "server/cluster/room_forwarding.h"

#include "contract/wire_tables.h"

namespace td {

namespace {

Json authToWire(const AuthValues& auth) { return toWire(auth); }

}  // namespace

// ------------------------------------------------------------------------------ origin: one client's link

struct RoomForwarding::Forward {
  // Local means no forwarded room. Joining lasts from fwd-open until the host reports the join's
  // outcome, InRoom until onLeftRoom arrives, and Leaving until the proxy is back on its master
  // connection. In the last three states the client's verbs go to the host.
  enum class State { Local, Joining, InRoom, Leaving };

  Forward(RoomForwarding& owner, RoomHubListener& listener, RefusalHandler refused)
      : owner(owner), listener(listener), onRefused(refused), local(owner.hub_, listener, refused) {}

  RoomForwarding& owner;
  RoomHubListener& listener;
  RefusalHandler onRefused;
  std::mutex mutex;  // everything below, and the order of what the client hears
  HubRoomLink local;  // the client's connection on this node: lobby, list, and rooms of this node
  bool alive = true;  // false once the link is gone: late bus messages are dropped
  AuthValues auth;
  std::string appVersion;
  State state = State::Local;
  std::string host, room;
  uint64_t id = 0;
  bool random = false;

  // Callers hold mutex, because host and id must belong to the same forward. The receiver finds
  // its proxy by the sending node together with this link id, as ids are counted per node and two
  // nodes may both use 1.
  void send(const char* topic, Json message) {
    message["t"] = topic;
    message["link"] = id;
    owner.node_.send(host, std::move(message));
  }

  // Registers before sending: the answer arrives on another thread and is looked up by id, so an
  // unregistered forward would lose it. The id is new for every room, which lets onEvent() tell a
  // late message of an earlier room from one of the current room. self is passed in because the
  // registry needs a shared_ptr to derive its weak one from.
  void start(const RemoteRoom& target, bool fromRandom, const std::shared_ptr<Forward>& self) {
    host = target.node;
    room = target.name;
    random = fromRandom;
    state = State::Joining;
    id = owner.registerForward(self);
    send("fwd-open", {{"auth", authToWire(auth)}, {"app", appVersion}, {"room", room}, {"random", random}});
  }

  // Does nothing when no room is forwarded, so callers can use it without checking the state. The
  // close is sent while host and id still name the proxy; after that the id is unknown here and
  // whatever the proxy still says is dropped in onEvent().
  void end(DisconnectCause cause) {
    if (state == State::Local) return;
    send("fwd-close", {{"cause", static_cast<int>(cause)}});
    owner.unregisterForward(id);
    state = State::Local;
  }

  // Puts the client back to Local before it hears of the failure. A random join also gives back
  // the claim made for this user in the directory, and reports NoMatchFound whatever code the host
  // sent; a join by name passes the code and message through.
  void joinFailed(RoomErrorCode code, const std::string& message) {
    const bool wasRandom = random;
    const std::string claimed = room;
    end(DisconnectCause::ClientDisconnect);
    if (wasRandom) {
      owner.directory_.dropClaim(claimed, auth.userId);
      // The room changed between the claim and the player's arrival: as if it had not matched.
      (void)code;
      listener.onRandomJoinFailed(RoomErrorCode::NoMatchFound, "No match found");
    } else {
      listener.onJoinRoomFailed(code, message);
    }
  }

  // Runs under mutex and advances the state from the events themselves. A branch that returns
  // keeps the event from the client; one that falls through passes it on through the table below.
  // A normal visit goes Joining, onJoinedRoom, InRoom, onLeftRoom, Leaving, onConnectedToMaster,
  // Local, and the client hears all three of those events.
  void deliver(const std::string& event, const Json& args) {
    if (!alive || state == State::Local) return;
    if (state == State::Joining) {
      if (event == "onJoinedRoom") {
        // The client leaves this node's lobby as it would on entering a room here.
        (void)owner.hub_.leaveLobby(local.connection());
        state = State::InRoom;
      } else if (event == "onJoinRoomFailed" || event == "onRandomJoinFailed") {
        auto [code, message] = argumentsFromWire<RoomErrorCode, std::string>(args);
        return joinFailed(code, message);
      } else if (event == "onCustomAuthenticationFailed" || event == "onDisconnected") {
        // The proxy failed to connect, or lost its connection, before it got into the room. The
        // client's own connection on this node still stands, so this is told as a failed join and
        // not as a disconnect.
        return joinFailed(RoomErrorCode::RoomNotFound, "The room's server refused the player");
      } else {
        return;  // the proxy's own connection and lobby
      }
    } else if (state == State::InRoom) {
      if (event == "onLeftRoom") state = State::Leaving;
      if (event == "onDisconnected") {
        // The host ended the proxy (it drains): the client's room service connection ends here too.
        auto [cause] = argumentsFromWire<DisconnectCause>(args);
        end(cause);
        return local.disconnect(cause);
      }
    } else if (state == State::Leaving && event == "onConnectedToMaster") {
      // The proxy is back outside any room and has no further use, so it is closed here. The event
      // still goes on to the client, whose next verbs are then handled by this node's hub again.
      end(DisconnectCause::ClientDisconnect);
    }
    // The table pairs each event name with a call that decodes the arguments and invokes the
    // matching listener method. A name that is not in it is logged and goes no further.
    for (const auto& e : wire::kRoomEvents)
      if (event == e.name) return e.call(listener, args);
    owner.node_.log("dropped an unknown forwarded room event " + event);
  }

  // Sends no fwd-close, since the node that would receive it is gone; the forward is only
  // unregistered. While joining, joinFailed() does the clean-up and the client keeps its
  // connection here.
  void hostLost() {
    if (!alive || state == State::Local) return;
    if (state == State::Joining) return joinFailed(RoomErrorCode::RoomNotFound, "The room's server went away");
    owner.unregisterForward(id);
    state = State::Local;
    local.disconnect(DisconnectCause::ConnectionLost);
  }
};

class RoomForwarding::Link final : public RoomHubLink {
 public:
  Link(RoomForwarding& owner, RoomHubListener& listener, RefusalHandler refused)
      : f_(std::make_shared<Forward>(owner, listener, std::move(refused))) {}

  // The order matters: the remote room is closed first, then the local connection, and alive is
  // cleared last under the same lock. A bus thread may still hold the Forward through its own
  // shared_ptr; once it gets the mutex it sees alive false and leaves the listener, which may no
  // longer exist, alone.
  ~Link() override {
    std::lock_guard lock(f_->mutex);
    f_->end(DisconnectCause::ClientDisconnect);
    f_->local.disconnect(DisconnectCause::ClientDisconnect);
    f_->alive = false;
  }

  // A new connect leaves any forwarded room first. The credentials are kept because a later
  // fwd-open must carry them for the host to connect the proxy as the same player.
  void connect(const AuthValues& auth, const std::string& appVersion) override {
    std::lock_guard lock(f_->mutex);
    f_->end(DisconnectCause::ClientDisconnect);
    f_->auth = auth;
    f_->appVersion = appVersion;
    f_->local.connect(auth, appVersion);
  }

  void disconnect(DisconnectCause cause) override {
    std::lock_guard lock(f_->mutex);
    f_->end(cause);
    f_->local.disconnect(cause);
  }

  // Three routes: a client already forwarded has the verb sent to its host, one without a
  // connection is left to the local link, and otherwise the hub is asked. The hub returns a target
  // only when the room is on another node, and only then does a forward start.
  void joinRandomRoom(const Properties& expected, int expectedMaxPlayers) override {
    std::lock_guard lock(f_->mutex);
    if (forwarded("joinRandomRoom", argumentsToWire(expected, expectedMaxPlayers))) return;
    if (!f_->local.connection()) return f_->local.joinRandomRoom(expected, expectedMaxPlayers);
    if (auto remote = f_->owner.hub_.joinRandomRoom(f_->local.connection(), expected, expectedMaxPlayers))
      f_->start(*remote, true, f_);
  }

  void joinRoom(const std::string& name) override {
    std::lock_guard lock(f_->mutex);
    if (forwarded("joinRoom", argumentsToWire(name))) return;
    if (!f_->local.connection()) return f_->local.joinRoom(name);
    if (auto remote = f_->owner.hub_.joinRoom(f_->local.connection(), name)) f_->start(*remote, false, f_);
  }

// The parameter and argument lists are passed with their parentheses, so "argumentsToWire args"
// and "f_->local.verb args" each become a complete call. The verb's own name is what goes over the
// wire, and onVerb() on the host looks it up by that name.
#define TD_PLAIN_VERB(verb, params, args)                                        \
  void verb params override {                                                    \
    std::lock_guard lock(f_->mutex);                                             \
    if (forwarded(#verb, argumentsToWire args)) return;                          \
    f_->local.verb args;                                                         \
  }
  TD_PLAIN_VERB(setPlayerName, (const std::string& name), (name))
  TD_PLAIN_VERB(joinLobby, (), ())
  TD_PLAIN_VERB(createRoom, (const std::optional<std::string>& name, const RoomOptions& options), (name, options))
  TD_PLAIN_VERB(setRoomOpen, (bool open), (open))
  TD_PLAIN_VERB(setRoomVisible, (bool visible), (visible))
  TD_PLAIN_VERB(setRoomProperties, (const Properties& changes), (changes))
  TD_PLAIN_VERB(raiseEvent, (uint8_t code, const EventContent& content), (code, content))
  TD_PLAIN_VERB(leaveRoom, (), ())
  TD_PLAIN_VERB(rejoinRoom, (const std::string& name), (name))
#undef TD_PLAIN_VERB

  std::vector<RoomListEntry> roomList() override {
    // Answered from this node even while the client's room is elsewhere, as the lobby and its list
    // stay with the local link.
    std::lock_guard lock(f_->mutex);
    return f_->local.roomList();
  }

 private:
  // While the client's room is on another node, its verbs go there.
  bool forwarded(const char* verb, Json args) {
    // The caller must hold the Forward's mutex, so that the state cannot change between this test
    // and the send. True means the verb has been handed to the bus, not that the host accepted it;
    // a refusal comes back later as fwd-refused.
    if (f_->state == Forward::State::Local) return false;
    f_->send("fwd-verb", {{"verb", verb}, {"args", std::move(args)}});
    return true;
  }

  std::shared_ptr<Forward> f_;
};

// --------------------------------------------------------------------------- host: one forwarded player

class RoomForwarding::Proxy final : public RoomHubListener {
 public:
  Proxy(RoomForwarding& owner, std::string origin, uint64_t link)
      : owner_(owner),
        origin_(std::move(origin)),
        link_(link),
        hubLink_(owner.hub_, *this, [this](const char* verb, const ServiceError& e) {
          send({{"t", "fwd-refused"}, {"verb", verb}, {"error", toWire(e)}});
        }) {}

  HubRoomLink& link() { return hubLink_; }

// Expands to one override per hub event, each sending its name and encoded arguments to the
// origin. deliver() matches on the same names.
#define TD_PROXY_EVENT(name, params, args) \
  void name params override { send({{"t", "fwd-event"}, {"event", #name}, {"args", argumentsToWire args}}); }
  TD_ROOM_HUB_EVENTS(TD_PROXY_EVENT)
#undef TD_PROXY_EVENT

 private:
  void send(Json message) {
    message["link"] = link_;
    owner_.node_.send(origin_, std::move(message));
  }

  RoomForwarding& owner_;
  const std::string origin_;
  const uint64_t link_;
  // Declared last so that it is built after, and destroyed before, the origin and link id which
  // its callbacks read when they send.
  HubRoomLink hubLink_;
};

// ------------------------------------------------------------------------------------------- the node

RoomForwarding::RoomForwarding(ClusterNode& node, RoomHub& hub, LobbyDirectory& directory)
    : node_(node), hub_(hub), directory_(directory) {
  node_.onMessage("fwd-open", [this](const Json& m) { onOpen(m); });
  node_.onMessage("fwd-verb", [this](const Json& m) { onVerb(m); });
  node_.onMessage("fwd-close", [this](const Json& m) { onClose(m); });
  node_.onMessage("fwd-event", [this](const Json& m) { onEvent(m); });
  node_.onMessage("fwd-refused", [this](const Json& m) { onRefused(m); });
  node_.onNodeLost([this](const std::string& n) { nodeLost(n); });
}

RoomForwarding::~RoomForwarding() { shutdown(); }

std::unique_ptr<RoomHubLink> RoomForwarding::makeLink(RoomHubListener& listener, RefusalHandler onRefused) {
  return std::make_unique<Link>(*this, listener, std::move(onRefused));
}

uint64_t RoomForwarding::registerForward(const std::shared_ptr<Forward>& forward) {
  std::lock_guard lock(forwardsMutex_);
  const uint64_t id = nextForward_++;
  // Only a weak_ptr is kept: the Link owns the Forward, and an entry here must not keep it alive
  // after the client has gone.
  forwards_[id] = forward;
  return id;
}

void RoomForwarding::unregisterForward(uint64_t id) {
  std::lock_guard lock(forwardsMutex_);
  forwards_.erase(id);
}

void RoomForwarding::onEvent(const Json& message) {
  const uint64_t id = static_cast<uint64_t>(fieldOf<int64_t>(message, "link"));
  std::shared_ptr<Forward> f;
  {
    // The registry lock is released before the Forward's mutex is taken. start() and end() take
    // the two in the opposite order, so holding both here could deadlock.
    std::lock_guard lock(forwardsMutex_);
    if (auto it = forwards_.find(id); it != forwards_.end()) f = it->second.lock();
  }
  if (!f) return;  // the forward ended: the proxy's last words
  std::lock_guard lock(f->mutex);
  // Between the lookup and this lock the client may have left and started another forward, which
  // changes id. Comparing the sender as well means only the room's own host can drive this
  // client's state.
  if (f->id != id || f->host != fieldOf<std::string>(message, "from")) return;
  f->deliver(fieldOf<std::string>(message, "event"), message.at("args"));
}

void RoomForwarding::onRefused(const Json& message) {
  const uint64_t id = static_cast<uint64_t>(fieldOf<int64_t>(message, "link"));
  std::shared_ptr<Forward> f;
  {
    std::lock_guard lock(forwardsMutex_);
    if (auto it = forwards_.find(id); it != forwards_.end()) f = it->second.lock();
  }
  if (!f) return;
  ServiceError error;
  fromWire(message.at("error"), error, "error");
  const std::string verb = fieldOf<std::string>(message, "verb");
  std::lock_guard lock(f->mutex);
  if (!f->alive || !f->onRefused) return;
  // The handler keeps the name it is given only for the call.
  f->onRefused(verb.c_str(), error);
}

void RoomForwarding::onOpen(const Json& message) {
  const std::string origin = fieldOf<std::string>(message, "from");
  const uint64_t link = static_cast<uint64_t>(fieldOf<int64_t>(message, "link"));
  AuthValues auth;
  fromWire(message.at("auth"), auth, "auth");
  const std::string app = fieldOf<std::string>(message, "app");
  const std::string room = fieldOf<std::string>(message, "room");
  // Held through the connect and the join, so a verb or close for the same link finds the proxy
  // with its join already issued. The room was chosen at the origin, so a random join also arrives
  // here as a join by name.
  std::lock_guard lock(proxiesMutex_);
  auto& slot = proxies_[{origin, link}];
  if (slot) return;  // opened twice: the first one stands
  slot = std::make_unique<Proxy>(*this, origin, link);
  slot->link().connect(auth, app);  // the token is checked here as for any connection
  if (slot->link().connection()) slot->link().joinRoom(room);
}

void RoomForwarding::onVerb(const Json& message) {
  const std::string origin = fieldOf<std::string>(message, "from");
  const uint64_t link = static_cast<uint64_t>(fieldOf<int64_t>(message, "link"));
  const std::string verb = fieldOf<std::string>(message, "verb");
  std::lock_guard lock(proxiesMutex_);
  auto it = proxies_.find({origin, link});
  if (it == proxies_.end()) return;
  // A proxy's connection is opened by fwd-open and ended by fwd-close only. Link never forwards
  // these two verbs, so they are not run even though they may arrive.
  if (verb == "connect" || verb == "disconnect") {
    node_.log("dropped a forwarded " + verb + " from node " + origin);
    return;
  }
  for (const auto& v : wire::kRoomVerbs)
    if (verb == v.name) return v.call(it->second->link(), message.at("args"));
  node_.log("dropped an unknown forwarded verb " + verb + " from node " + origin);
}

void RoomForwarding::onClose(const Json& message) {
  const std::string origin = fieldOf<std::string>(message, "from");
  const uint64_t link = static_cast<uint64_t>(fieldOf<int64_t>(message, "link"));
  const int cause = fieldOf<int>(message, "cause");
  // Declared before the lock, so it is destroyed after the lock is released.
  std::unique_ptr<Proxy> proxy;
  std::lock_guard lock(proxiesMutex_);
  auto it = proxies_.find({origin, link});
  if (it == proxies_.end()) return;
  proxy = std::move(it->second);
  proxies_.erase(it);
  // The cause comes as a plain number and is cast only within 0 to 4: 3 is kept, while 7 or -1
  // becomes ConnectionLost.
  proxy->link().disconnect(cause >= 0 && cause <= 4 ? static_cast<DisconnectCause>(cause)
                                                    : DisconnectCause::ConnectionLost);
}

void RoomForwarding::nodeLost(const std::string& node) {
  {
    // Host side: that node's players leave their rooms here.
    std::lock_guard lock(proxiesMutex_);
    for (auto it = proxies_.begin(); it != proxies_.end();) {
      if (it->first.first != node) {
        ++it;
        continue;
      }
      auto proxy = std::move(it->second);
      it = proxies_.erase(it);
      proxy->link().disconnect(DisconnectCause::ConnectionLost);
    }
  }
  // Origin side: this node's players in that node's rooms.
  std::vector<std::shared_ptr<Forward>> affected;
  {
    std::lock_guard lock(forwardsMutex_);
    for (auto& [id, weak] : forwards_)
      if (auto f = weak.lock()) affected.push_back(f);
  }
  // Works on a copy of the list because hostLost() takes forwardsMutex_ again to unregister. A
  // Forward that ended in the meantime may still carry the old host name, but its Local state
  // makes hostLost() return at once.
  for (auto& f : affected) {
    std::lock_guard lock(f->mutex);
    if (f->host == node) f->hostLost();
  }
}

void RoomForwarding::shutdown() {
  std::lock_guard lock(proxiesMutex_);
  for (auto& [key, proxy] : proxies_) proxy->link().disconnect(DisconnectCause::ReplacedOrServerShutdown);
  proxies_.clear();
}

std::size_t RoomForwarding::proxyCount() const {
  std::lock_guard lock(proxiesMutex_);
  return proxies_.size();
}

}  // namespace td
