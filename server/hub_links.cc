/*
 * Forwards one client's verbs to a hub under the connection id that connect() stored; 0 stands for
 * no connection. Verbs that return a Result pass it through refused(), which turns a failure into
 * an onRefused_ call, while room joins and creation are answered through the listener. Both links
 * end a held connection on reconnect, on disconnect and on destruction, so one link holds at most
 * one connection.
 */
#include "server/hub_links.h"

namespace td {

namespace {
const ServiceError kNotConnected{ServiceErrorCode::NotAuthenticated, "not connected", ""};
}

// --- Room ---

HubRoomLink::HubRoomLink(RoomHub& hub, RoomHubListener& listener, RefusalHandler onRefused)
    : hub_(hub), listener_(listener), onRefused_(std::move(onRefused)) {}

HubRoomLink::~HubRoomLink() {
  // After this returns the hub never calls the listener again.
  if (connection_) hub_.disconnect(connection_, DisconnectCause::ClientDisconnect);
}

// Takes successes too, and drops them, so a verb can hand over the hub's result unchecked. Without
// a handler a refusal goes unreported.
void HubRoomLink::refused(const char* verb, const Result<>& result) {
  if (!result.ok() && onRefused_) onRefused_(verb, result.error());
}

void HubRoomLink::connect(const AuthValues& auth, const std::string& appVersion) {
  // Ended first because the next line overwrites the link's only copy of the old id, after which
  // it could no longer disconnect it.
  if (connection_) hub_.disconnect(connection_, DisconnectCause::ClientDisconnect);
  connection_ = hub_.connect(listener_, auth, appVersion);
}

void HubRoomLink::setPlayerName(const std::string& name) {
  if (!connection_) return refused("setPlayerName", kNotConnected);
  refused("setPlayerName", hub_.setPlayerName(connection_, name));
}

void HubRoomLink::joinLobby() {
  if (!connection_) return refused("joinLobby", kNotConnected);
  refused("joinLobby", hub_.joinLobby(connection_));
}

// The hub answers the joins through the listener, refusals included.
// A room of another node needs a link that can take the player there (server/cluster/); this one cannot.
void HubRoomLink::joinRandomRoom(const Properties& expected, int expectedMaxPlayers) {
  // A truthy result means no room here took the player, and the link itself must then tell the
  // listener.
  if (hub_.joinRandomRoom(connection_, expected, expectedMaxPlayers))
    listener_.onRandomJoinFailed(RoomErrorCode::NoMatchFound, "No match found");
}

void HubRoomLink::createRoom(const std::optional<std::string>& name, const RoomOptions& options) {
  hub_.createRoom(connection_, name, options);
}

void HubRoomLink::joinRoom(const std::string& name) {
  if (hub_.joinRoom(connection_, name)) listener_.onJoinRoomFailed(RoomErrorCode::RoomNotFound, "Room does not exist");
}

void HubRoomLink::rejoinRoom(const std::string& name) { hub_.rejoinRoom(connection_, name); }

// An id of 0 is passed on as it is; from here on the hub judges it and refused() reports its
// verdict.
void HubRoomLink::setRoomOpen(bool open) { refused("setRoomOpen", hub_.setRoomOpen(connection_, open)); }

void HubRoomLink::setRoomVisible(bool visible) { refused("setRoomVisible", hub_.setRoomVisible(connection_, visible)); }

void HubRoomLink::setRoomProperties(const Properties& changes) {
  refused("setRoomProperties", hub_.setRoomProperties(connection_, changes));
}

void HubRoomLink::raiseEvent(uint8_t code, const EventContent& content) {
  refused("raiseEvent", hub_.raiseEvent(connection_, code, content));
}

void HubRoomLink::leaveRoom() { refused("leaveRoom", hub_.leaveRoom(connection_)); }

void HubRoomLink::disconnect(DisconnectCause cause) {
  // The id is cleared before the hub is called, so a listener callback made during the disconnect
  // sees no connection, and a second disconnect does nothing.
  const RoomConnectionId id = connection_;
  connection_ = 0;
  if (id) hub_.disconnect(id, cause);
}

std::vector<RoomListEntry> HubRoomLink::roomList() {
  if (!connection_) return {};
  return hub_.roomList(connection_);
}

// --- Chat ---

HubChatLink::HubChatLink(ChatHub& hub, ChatHubListener& listener, RefusalHandler onRefused)
    : hub_(hub), listener_(listener), onRefused_(std::move(onRefused)) {}

HubChatLink::~HubChatLink() {
  if (connection_) hub_.disconnect(connection_, DisconnectCause::ClientDisconnect);
}

void HubChatLink::refused(const char* verb, const Result<>& result) {
  if (!result.ok() && onRefused_) onRefused_(verb, result.error());
}

void HubChatLink::connect(const std::string& appId, const std::string& appVersion, const AuthValues& auth) {
  // A new client: the old connection goes first.
  if (connection_) hub_.disconnect(connection_, DisconnectCause::ClientDisconnect);
  connection_ = hub_.connect(listener_, appId, appVersion, auth);
}

// Unlike the room link's first verbs, the chat verbs make no check of their own: before connect()
// the hub receives id 0 and its result decides what onRefused_ hears.
void HubChatLink::subscribe(const std::vector<std::string>& channels) {
  refused("subscribe", hub_.subscribe(connection_, channels));
}

void HubChatLink::unsubscribe(const std::vector<std::string>& channels) {
  refused("unsubscribe", hub_.unsubscribe(connection_, channels));
}

void HubChatLink::setOnlineStatus(int status, const std::optional<std::string>& message) {
  refused("setOnlineStatus", hub_.setOnlineStatus(connection_, status, message));
}

void HubChatLink::addFriends(const std::vector<std::string>& userIds) {
  refused("addFriends", hub_.addFriends(connection_, userIds));
}

void HubChatLink::removeFriends(const std::vector<std::string>& userIds) {
  refused("removeFriends", hub_.removeFriends(connection_, userIds));
}

void HubChatLink::sendPrivateMessage(const std::string& targetUserId, const std::string& message) {
  refused("sendPrivateMessage", hub_.sendPrivateMessage(connection_, targetUserId, message));
}

void HubChatLink::disconnect(DisconnectCause cause) {
  // Same order as in the room link: the copy carries the id to the hub after the member is already
  // 0.
  const ChatConnectionId id = connection_;
  connection_ = 0;
  if (id) hub_.disconnect(id, cause);
}

}  // namespace td
