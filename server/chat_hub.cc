/*
 * Keeps the chat state of this node: connections, each user's presence, who watches whom, and what
 * other nodes report about their users. A caller connects with a token, then uses the returned id
 * for every further call; events go back through the connection's listener, which is called with
 * mutex_ held except when connect refuses a login. Changes made here go to local watchers and, if
 * relay_ is set, to the other nodes, whose own news arrives through the remote functions. The
 * friends set of a connection and watchers_ are two sides of one relation and must change
 * together.
 */
#include "server/chat_hub.h"

#include <fmt/format.h>

#include "server/text_checks.h"

namespace td {

ChatHub::ChatHub(AccessTokenVerifier& verifier, ChatHubSettings settings) : verifier_(verifier), settings_(settings) {}

ChatHub::~ChatHub() = default;

std::string ChatHub::privateChannelName(std::string_view a, std::string_view b) {
  // Sorting the two ids gives both partners the same name: "bob" with "alice" and "alice" with
  // "bob" both yield "alice:bob".
  return a < b ? fmt::format("{}:{}", a, b) : fmt::format("{}:{}", b, a);
}

int ChatHub::visibleStatus(const std::string& userId) const { return visibleStatus(userId, nullptr, nullptr); }

// Works out the status others may see, from presence_ first and remote_ second. It takes no lock,
// so the caller must hold mutex_. Either output pointer may be null.
int ChatHub::visibleStatus(const std::string& userId, bool* hasMessage, std::string* message) const {
  constexpr int kOffline = static_cast<int>(ChatUserStatus::Offline);
  const auto report = [&](int status, bool has, const std::string& text) {
    // An Offline answer never carries a message: after setting Offline with "bye", watchers get
    // status Offline, no message flag and an empty text.
    if (hasMessage) *hasMessage = has && status != kOffline;
    if (message) *message = has && status != kOffline ? text : std::string();
    return status;
  };
  auto it = presence_.find(userId);
  // A user connected here is judged by the local presence alone; Invisible is answered as Offline
  // without asking what other nodes say.
  if (it != presence_.end() && !it->second.connections.empty()) {
    if (it->second.status == static_cast<int>(ChatUserStatus::Invisible)) return report(kOffline, false, {});
    return report(it->second.status, it->second.hasMessage, it->second.message);
  }
  // Without a local connection, the first node reporting something other than Offline decides, and
  // later ones are not consulted.
  if (auto r = remote_.find(userId); r != remote_.end())
    for (const auto& [node, p] : r->second)
      if (p.status != kOffline) return report(p.status, p.hasMessage, p.message);
  return report(kOffline, false, {});
}

// Tells each local connection watching this user the status as it stands now, so callers change
// the state first. The at() relies on watchers_ holding only live connection ids, which disconnect
// ensures by withdrawing them.
void ChatHub::notifyWatchers(const std::string& userId) {
  auto w = watchers_.find(userId);
  if (w == watchers_.end()) return;
  bool gotMessage = false;
  std::string message;
  const int status = visibleStatus(userId, &gotMessage, &message);
  for (ChatConnectionId watcher : w->second)
    connections_.at(watcher).listener->onStatusUpdate(userId, status, gotMessage, message);
}

void ChatHub::presenceChangedHere(const std::string& userId) {
  notifyWatchers(userId);
  if (!relay_) return;
  // What this node alone says of the user: the other nodes combine it with their own.
  auto it = presence_.find(userId);
  // Invisible leaves this node as Offline, so other nodes cannot tell a hidden user from an absent
  // one.
  if (it == presence_.end() || it->second.connections.empty() ||
      it->second.status == static_cast<int>(ChatUserStatus::Invisible))
    return relay_->presenceChanged(userId, static_cast<int>(ChatUserStatus::Offline), false, {});
  relay_->presenceChanged(userId, it->second.status, it->second.hasMessage, it->second.message);
}

// Reads only settings_, so it can run before the lock is taken. An empty list passes; one bad id
// refuses the whole list before anything changes.
std::optional<ServiceError> ChatHub::checkUserIds(const std::vector<std::string>& ids) const {
  if (ids.size() > settings_.maxFriendsPerConnection)
    return serviceError(ServiceErrorCode::InvalidRequest,
                        fmt::format("At most {} users at once", settings_.maxFriendsPerConnection));
  for (const auto& id : ids)
    if (auto e = checkText("User id", id, 1, settings_.maxUserIdBytes)) return e;
  return std::nullopt;
}

// Checks the texts and the token before taking the lock, so a slow verification does not hold up
// other users. Returns 0 when refused, after telling the listener why.
ChatConnectionId ChatHub::connect(ChatHubListener& listener, std::string_view appId, std::string_view appVersion,
                                  const AuthValues& auth) {
  const auto refuse = [&] {
    listener.onChatStateChange(ChatState::Disconnected);
    listener.onDisconnected(DisconnectCause::AuthenticationFailed);
    return ChatConnectionId{0};
  };
  if (checkText("User id", auth.userId, 1, settings_.maxUserIdBytes) ||
      checkText("Application id", appId, 1, settings_.maxAppIdBytes) ||
      checkText("Application version", appVersion, 1, settings_.maxAppIdBytes))
    return refuse();
  // The "username" parameter may be missing, but if given it must equal the user id that the token
  // is checked against.
  if (auto it = auth.parameters.find("username"); it != auth.parameters.end() && it->second != auth.userId)
    return refuse();
  auto token = auth.parameters.find("Token");
  // The token opens the chat of the application it was issued for, and no other.
  if (token == auth.parameters.end() || !verifier_.verifyAccessToken(auth.userId, token->second, appId))
    return refuse();

  std::lock_guard lock(mutex_);
  // Checked under the same lock as the insertion, so two simultaneous logins cannot both take the
  // last place.
  if (connections_.size() >= settings_.maxConnections) {
    listener.onChatStateChange(ChatState::Disconnected);
    listener.onDisconnected(DisconnectCause::ReplacedOrServerShutdown);
    return 0;
  }
  const ChatConnectionId id = nextId_++;
  connections_[id] = Connection{&listener, auth.userId, {}, {}};
  // Several connections of one user share a single presence entry, and so one status. Connecting
  // notifies no watcher; setOnlineStatus does.
  presence_[auth.userId].connections.insert(id);
  listener.onChatStateChange(ChatState::Connected);
  listener.onConnected();
  return id;
}

Result<> ChatHub::subscribe(ChatConnectionId id, const std::vector<std::string>& channels) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  Connection& c = it->second;
  // One result per requested name, in the same order. A refused name does not fail the call; the
  // listener learns of it from the list.
  std::vector<bool> results;
  for (const auto& name : channels) {
    const bool valid = !checkText("Channel name", name, 1, settings_.maxChannelNameBytes);
    // A channel already joined needs no new place. With a limit of 2 and "a" joined, asking for a,
    // b, c gives true, true, false.
    const bool room = c.channels.contains(name) || c.channels.size() < settings_.maxChannelsPerConnection;
    if (valid && room) c.channels.insert(name);
    results.push_back(valid && room);
  }
  c.listener->onSubscribed(channels, results);
  return {};
}

Result<> ChatHub::unsubscribe(ChatConnectionId id, const std::vector<std::string>& channels) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  // Erasing a channel that was not joined does nothing, yet the listener is told about the full
  // list.
  for (const auto& name : channels) it->second.channels.erase(name);
  it->second.listener->onUnsubscribed(channels);
  return {};
}

Result<> ChatHub::setOnlineStatus(ChatConnectionId id, int status, const std::optional<std::string>& message) {
  // Relies on Offline being the lowest and Playing the highest value of ChatUserStatus; a new
  // status outside that range would be refused here.
  if (status < static_cast<int>(ChatUserStatus::Offline) || status > static_cast<int>(ChatUserStatus::Playing))
    return serviceError(ServiceErrorCode::InvalidRequest, "Unknown status");
  if (message)
    if (auto e = checkText("Status message", *message, 0, settings_.maxStatusMessageBytes, true)) return *e;
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  // The entry is shared, so the latest call from any of the user's connections sets the status for
  // all of them.
  Presence& p = presence_[it->second.userId];
  p.status = status;
  // Kept apart from the text so that an empty message differs from none; a call without a message
  // clears the earlier one.
  p.hasMessage = message.has_value();
  p.message = message.value_or("");
  presenceChangedHere(it->second.userId);
  return {};
}

Result<> ChatHub::addFriends(ChatConnectionId id, const std::vector<std::string>& userIds) {
  if (auto e = checkUserIds(userIds)) return *e;
  // Users online on other nodes since before this node heard of them (read before the lock is taken).
  std::vector<RemotePresence> elsewhere;
  if (relay_) elsewhere = relay_->lookup(userIds);
  std::lock_guard lock(mutex_);
  // std::move is only a cast here: both keys are read from p before the assignment empties it.
  for (auto& p : elsewhere) remote_[p.user][p.node] = std::move(p);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  Connection& c = it->second;
  for (const auto& user : userIds) {
    // Skipping users already watched keeps duplicates from using up places and from being reported
    // twice.
    if (c.friends.contains(user)) continue;
    // Users earlier in the list stay watched when this refuses. With a limit of 3 and 2 friends,
    // adding x and y keeps x and fails at y.
    if (c.friends.size() >= settings_.maxFriendsPerConnection)
      return serviceError(ServiceErrorCode::LimitExceeded,
                          fmt::format("At most {} watched users", settings_.maxFriendsPerConnection));
    c.friends.insert(user);
    watchers_[user].insert(id);
    // A newly watched user who is visible now is reported at once; others when they appear.
    bool hasMessage = false;
    std::string message;
    const int status = visibleStatus(user, &hasMessage, &message);
    if (status != static_cast<int>(ChatUserStatus::Offline)) c.listener->onStatusUpdate(user, status, hasMessage, message);
  }
  return {};
}

Result<> ChatHub::removeFriends(ChatConnectionId id, const std::vector<std::string>& userIds) {
  if (auto e = checkUserIds(userIds)) return *e;
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  for (const auto& user : userIds) {
    // Users who were not watched are skipped, so unknown names and duplicates are harmless.
    if (!it->second.friends.erase(user)) continue;
    auto w = watchers_.find(user);
    if (w != watchers_.end()) {
      w->second.erase(id);
      // Dropping the empty set keeps watchers_ from growing with users nobody watches any more.
      if (w->second.empty()) watchers_.erase(w);
    }
  }
  return {};
}

// Delivers to the target's connections here and to all of the sender's own, so each of the
// sender's devices shows the message. It succeeds even if the target is not connected here; the
// relay, if set, passes the message on.
Result<> ChatHub::sendPrivateMessage(ChatConnectionId id, std::string_view targetUserId, std::string_view message) {
  if (auto e = checkText("User id", targetUserId, 1, settings_.maxUserIdBytes)) return *e;
  if (auto e = checkText("Message", message, 1, settings_.maxMessageBytes, true)) return *e;
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  const std::string sender = it->second.userId;  // never a name the client claims
  const std::string channel = privateChannelName(sender, targetUserId);
  const std::string text(message);
  // A set, so that a message to oneself reaches each connection once although target and sender
  // name the same connections.
  std::set<ChatConnectionId> receivers;
  if (auto p = presence_.find(std::string(targetUserId)); p != presence_.end()) receivers = p->second.connections;
  // A live connection implies a presence entry for its user, so at() finds one.
  const auto& own = presence_.at(sender).connections;
  receivers.insert(own.begin(), own.end());
  for (ChatConnectionId r : receivers) connections_.at(r).listener->onPrivateMessage(sender, text, channel);
  if (relay_) relay_->privateMessage(sender, std::string(targetUserId), text);
  return {};
}

// Removes all traces of the connection before its listener hears of the end. An unknown or already
// closed id is ignored, so calling twice is harmless.
void ChatHub::disconnect(ChatConnectionId id, DisconnectCause cause) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection c = std::move(it->second);
  connections_.erase(it);
  // Must come before any notification: a user watching their own id would otherwise leave this id
  // in watchers_, and notifyWatchers would throw on looking up the erased connection.
  for (const auto& user : c.friends) {
    auto w = watchers_.find(user);
    if (w == watchers_.end()) continue;
    w->second.erase(id);
    if (w->second.empty()) watchers_.erase(w);
  }
  // Taken while the presence still exists, to know whether others could see the user at all.
  const int before = visibleStatus(c.userId);
  auto p = presence_.find(c.userId);
  p->second.connections.erase(id);
  // Only the user's last connection here ends the presence. Someone who was Invisible or Offline
  // leaves without an announcement.
  if (p->second.connections.empty()) {
    presence_.erase(p);
    if (before != static_cast<int>(ChatUserStatus::Offline)) presenceChangedHere(c.userId);
  }
  c.listener->onChatStateChange(ChatState::Disconnected);
  c.listener->onDisconnected(cause);
}

// ------------------------------------------------------------------------------------------ other nodes

void ChatHub::remotePresence(const RemotePresence& presence) {
  // The visible state is compared before and after the update, so watchers are not bothered when a
  // local connection hides the change or another node already decides the answer.
  std::lock_guard lock(mutex_);
  bool hadMessage = false;
  std::string oldMessage;
  const int before = visibleStatus(presence.user, &hadMessage, &oldMessage);
  if (presence.status == static_cast<int>(ChatUserStatus::Offline)) {
    // Offline is recorded by removing the node's entry, so remote_ keeps no empty users from these
    // reports.
    if (auto r = remote_.find(presence.user); r != remote_.end()) {
      r->second.erase(presence.node);
      if (r->second.empty()) remote_.erase(r);
    }
  } else {
    remote_[presence.user][presence.node] = presence;
  }
  bool hasMessage = false;
  std::string message;
  // visibleStatus must stand first, as it fills hasMessage and message for the comparisons after
  // it. A new message with an unchanged status also counts as a change.
  if (visibleStatus(presence.user, &hasMessage, &message) != before || hasMessage != hadMessage || message != oldMessage)
    notifyWatchers(presence.user);
}

void ChatHub::remotePrivateMessage(const std::string& sender, const std::string& target, const std::string& text) {
  // Local delivery only: relaying from here would send the message round the nodes again. The
  // sender's connections on this node get it too.
  std::lock_guard lock(mutex_);
  const std::string channel = privateChannelName(sender, target);
  std::set<ChatConnectionId> receivers;
  for (const std::string* user : {&target, &sender})
    if (auto p = presence_.find(*user); p != presence_.end()) receivers.insert(p->second.connections.begin(), p->second.connections.end());
  for (ChatConnectionId r : receivers) connections_.at(r).listener->onPrivateMessage(sender, text, channel);
}

void ChatHub::remoteNodeLost(const std::string& node) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> affected;
  for (auto it = remote_.begin(); it != remote_.end();) {
    // Notes the users the lost node had reported, and forgets what it said of them.
    if (it->second.erase(node)) affected.push_back(it->first);
    it = it->second.empty() ? remote_.erase(it) : std::next(it);
  }
  // Done after the loop, when remote_ is complete; a user still online elsewhere is reported with
  // that status, not as Offline.
  for (const auto& user : affected) notifyWatchers(user);
}

std::size_t ChatHub::connectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

}  // namespace td
