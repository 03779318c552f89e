#include "server/chat_hub.h"

#include <fmt/format.h>

#include "server/text_checks.h"

namespace td {

ChatHub::ChatHub(AccessTokenVerifier& verifier, ChatHubSettings settings) : verifier_(verifier), settings_(settings) {}

ChatHub::~ChatHub() = default;

std::string ChatHub::privateChannelName(std::string_view a, std::string_view b) {
  return a < b ? fmt::format("{}:{}", a, b) : fmt::format("{}:{}", b, a);
}

int ChatHub::visibleStatus(const std::string& userId) const {
  auto it = presence_.find(userId);
  if (it == presence_.end() || it->second.connections.empty()) return static_cast<int>(ChatUserStatus::Offline);
  if (it->second.status == static_cast<int>(ChatUserStatus::Invisible))
    return static_cast<int>(ChatUserStatus::Offline);
  return it->second.status;
}

void ChatHub::notifyWatchers(const std::string& userId) {
  auto w = watchers_.find(userId);
  if (w == watchers_.end()) return;
  const int status = visibleStatus(userId);
  auto p = presence_.find(userId);
  const bool online = status != static_cast<int>(ChatUserStatus::Offline);
  const bool gotMessage = online && p != presence_.end() && p->second.hasMessage;
  const std::string message = gotMessage ? p->second.message : std::string();
  for (ChatConnectionId watcher : w->second)
    connections_.at(watcher).listener->onStatusUpdate(userId, status, gotMessage, message);
}

std::optional<ServiceError> ChatHub::checkUserIds(const std::vector<std::string>& ids) const {
  if (ids.size() > settings_.maxFriendsPerConnection)
    return serviceError(ServiceErrorCode::InvalidRequest,
                        fmt::format("At most {} users at once", settings_.maxFriendsPerConnection));
  for (const auto& id : ids)
    if (auto e = checkText("User id", id, 1, settings_.maxUserIdBytes)) return e;
  return std::nullopt;
}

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
  if (auto it = auth.parameters.find("username"); it != auth.parameters.end() && it->second != auth.userId)
    return refuse();
  auto token = auth.parameters.find("Token");
  // The token opens the chat of the application it was issued for, and no other.
  if (token == auth.parameters.end() || !verifier_.verifyAccessToken(auth.userId, token->second, appId))
    return refuse();

  std::lock_guard lock(mutex_);
  if (connections_.size() >= settings_.maxConnections) {
    listener.onChatStateChange(ChatState::Disconnected);
    listener.onDisconnected(DisconnectCause::ReplacedOrServerShutdown);
    return 0;
  }
  const ChatConnectionId id = nextId_++;
  connections_[id] = Connection{&listener, auth.userId, {}, {}};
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
  std::vector<bool> results;
  for (const auto& name : channels) {
    const bool valid = !checkText("Channel name", name, 1, settings_.maxChannelNameBytes);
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
  for (const auto& name : channels) it->second.channels.erase(name);
  it->second.listener->onUnsubscribed(channels);
  return {};
}

Result<> ChatHub::setOnlineStatus(ChatConnectionId id, int status, const std::optional<std::string>& message) {
  if (status < static_cast<int>(ChatUserStatus::Offline) || status > static_cast<int>(ChatUserStatus::Playing))
    return serviceError(ServiceErrorCode::InvalidRequest, "Unknown status");
  if (message)
    if (auto e = checkText("Status message", *message, 0, settings_.maxStatusMessageBytes, true)) return *e;
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  Presence& p = presence_[it->second.userId];
  p.status = status;
  p.hasMessage = message.has_value();
  p.message = message.value_or("");
  notifyWatchers(it->second.userId);
  return {};
}

Result<> ChatHub::addFriends(ChatConnectionId id, const std::vector<std::string>& userIds) {
  if (auto e = checkUserIds(userIds)) return *e;
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  Connection& c = it->second;
  for (const auto& user : userIds) {
    if (c.friends.contains(user)) continue;
    if (c.friends.size() >= settings_.maxFriendsPerConnection)
      return serviceError(ServiceErrorCode::LimitExceeded,
                          fmt::format("At most {} watched users", settings_.maxFriendsPerConnection));
    c.friends.insert(user);
    watchers_[user].insert(id);
    // A newly watched user who is visible now is reported at once; others when they appear.
    const int status = visibleStatus(user);
    if (status != static_cast<int>(ChatUserStatus::Offline)) {
      const Presence& p = presence_.at(user);
      c.listener->onStatusUpdate(user, status, p.hasMessage, p.hasMessage ? p.message : std::string());
    }
  }
  return {};
}

Result<> ChatHub::removeFriends(ChatConnectionId id, const std::vector<std::string>& userIds) {
  if (auto e = checkUserIds(userIds)) return *e;
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  for (const auto& user : userIds) {
    if (!it->second.friends.erase(user)) continue;
    auto w = watchers_.find(user);
    if (w != watchers_.end()) {
      w->second.erase(id);
      if (w->second.empty()) watchers_.erase(w);
    }
  }
  return {};
}

Result<> ChatHub::sendPrivateMessage(ChatConnectionId id, std::string_view targetUserId, std::string_view message) {
  if (auto e = checkText("User id", targetUserId, 1, settings_.maxUserIdBytes)) return *e;
  if (auto e = checkText("Message", message, 1, settings_.maxMessageBytes, true)) return *e;
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return serviceError(ServiceErrorCode::NotAuthenticated, "Not connected");
  const std::string sender = it->second.userId;  // never a name the client claims
  const std::string channel = privateChannelName(sender, targetUserId);
  const std::string text(message);
  std::set<ChatConnectionId> receivers;
  if (auto p = presence_.find(std::string(targetUserId)); p != presence_.end()) receivers = p->second.connections;
  const auto& own = presence_.at(sender).connections;
  receivers.insert(own.begin(), own.end());
  for (ChatConnectionId r : receivers) connections_.at(r).listener->onPrivateMessage(sender, text, channel);
  return {};
}

void ChatHub::disconnect(ChatConnectionId id, DisconnectCause cause) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection c = std::move(it->second);
  connections_.erase(it);
  for (const auto& user : c.friends) {
    auto w = watchers_.find(user);
    if (w == watchers_.end()) continue;
    w->second.erase(id);
    if (w->second.empty()) watchers_.erase(w);
  }
  const int before = visibleStatus(c.userId);
  auto p = presence_.find(c.userId);
  p->second.connections.erase(id);
  if (p->second.connections.empty()) {
    presence_.erase(p);
    if (before != static_cast<int>(ChatUserStatus::Offline)) notifyWatchers(c.userId);
  }
  c.listener->onChatStateChange(ChatState::Disconnected);
  c.listener->onDisconnected(cause);
}

std::size_t ChatHub::connectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

}  // namespace td
