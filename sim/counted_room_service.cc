/*
 * Stands between a device and its binding: calls go down through inner_, callbacks come back up
 * and are passed on to the listeners registered here. Events are counted at two points, raiseEvent
 * on the way down and onEvent on the way up. Construction links the two sides and detach() unlinks
 * them, after which calls no longer reach the binding and queries answer as for a disconnected
 * device outside any room.
 */
#include "sim/counted_room_service.h"

namespace td::sim {

CountedRoomService::CountedRoomService(RoomService& inner) : inner_(&inner) { inner_->addListener(this); }

// Still calls into the binding unless detach() ran earlier, which is why the binding may not go
// first.
CountedRoomService::~CountedRoomService() { detach(); }

// Clearing the pointer makes a repeated call do nothing, so the destructor can follow an explicit
// detach(). The counters keep their values.
void CountedRoomService::detach() {
  if (inner_) inner_->removeListener(this);
  inner_ = nullptr;
}

// ------------------------------------------------------------------ calls, to the binding

void CountedRoomService::applySettings(const RoomServiceSettings& settings) {
  // This setter and the next two go to the base class as well as the binding, so both get the same
  // values; after detach() only the base does.
  RoomService::applySettings(settings);
  if (inner_) inner_->applySettings(settings);
}
void CountedRoomService::setBackgroundTimeout(double seconds) {
  RoomService::setBackgroundTimeout(seconds);
  if (inner_) inner_->setBackgroundTimeout(seconds);
}
void CountedRoomService::setAuthValues(const AuthValues& auth) {
  RoomService::setAuthValues(auth);
  if (inner_) inner_->setAuthValues(auth);
}
// After detach() the bool calls return false, the same answer as a refusal by the binding, so a
// caller cannot tell the two apart.
bool CountedRoomService::connect(const std::string& gameVersion) { return inner_ && inner_->connect(gameVersion); }
void CountedRoomService::setPlayerName(const std::string& nickName) {
  if (inner_) inner_->setPlayerName(nickName);
}
bool CountedRoomService::joinLobby() { return inner_ && inner_->joinLobby(); }
void CountedRoomService::disconnect() {
  if (inner_) inner_->disconnect();
}
RoomClientState CountedRoomService::state() const { return inner_ ? inner_->state() : RoomClientState::Disconnected; }
void CountedRoomService::setApplicationPaused(bool paused) {
  if (inner_) inner_->setApplicationPaused(paused);
}
bool CountedRoomService::joinRandomRoom(const Properties& expected, int expectedMaxPlayers) {
  return inner_ && inner_->joinRandomRoom(expected, expectedMaxPlayers);
}
bool CountedRoomService::createRoom(const std::optional<std::string>& name, const RoomOptions& options) {
  return inner_ && inner_->createRoom(name, options);
}
bool CountedRoomService::joinRoom(const std::string& name) { return inner_ && inner_->joinRoom(name); }
std::vector<RoomListEntry> CountedRoomService::getRoomList() const {
  return inner_ ? inner_->getRoomList() : std::vector<RoomListEntry>{};
}
// Passes on the binding's own pointer, not a copy, and gives null after detach(), so check it
// before use.
const RoomSnapshot* CountedRoomService::room() const { return inner_ ? inner_->room() : nullptr; }
bool CountedRoomService::setRoomOpen(bool open) { return inner_ && inner_->setRoomOpen(open); }
bool CountedRoomService::setRoomVisible(bool visible) { return inner_ && inner_->setRoomVisible(visible); }
bool CountedRoomService::setRoomProperties(const Properties& changes) {
  return inner_ && inner_->setRoomProperties(changes);
}
// After detach() this is a default-constructed player, not an error.
RoomPlayer CountedRoomService::localPlayer() const { return inner_ ? inner_->localPlayer() : RoomPlayer{}; }
std::vector<RoomPlayer> CountedRoomService::otherPlayers() const {
  return inner_ ? inner_->otherPlayers() : std::vector<RoomPlayer>{};
}
std::vector<RoomPlayer> CountedRoomService::playerList() const {
  return inner_ ? inner_->playerList() : std::vector<RoomPlayer>{};
}
bool CountedRoomService::isMasterClient() const { return inner_ && inner_->isMasterClient(); }
bool CountedRoomService::raiseEvent(uint8_t code, const EventContent& content, bool reliable) {
  bool sent = false;
  // The hook is optional; without it the caller's content goes down uncopied.
  if (rewrite) {
    // The hook edits a copy, so the caller's content stays as it was. The code is passed by value,
    // so the hook can change what an event holds but not its code.
    EventContent out = content;
    rewrite(code, out);
    sent = inner_ && inner_->raiseEvent(code, out, reliable);
  } else {
    sent = inner_ && inner_->raiseEvent(code, content, reliable);
  }
  // Adds 1 or 0. A refused event is left out because no other device would receive it, and the
  // totals would then never match: with 4 devices, 5 accepted events are settled at 15 received.
  raised_ += sent;
  return sent;
}
void CountedRoomService::sendOutgoingCommands() {
  if (inner_) inner_->sendOutgoingCommands();
}
bool CountedRoomService::leaveRoom() { return inner_ && inner_->leaveRoom(); }

// ------------------------------------------------------------------ callbacks, to this device's listeners

void CountedRoomService::onConnectedToMaster() {
  // Goes to the listeners added to this object, not to those of the binding, where this object is
  // itself a listener.
  forEachListener([](RoomServiceListener& l) { l.onConnectedToMaster(); });
}
void CountedRoomService::onCustomAuthenticationFailed(const std::string& message) {
  forEachListener([&](RoomServiceListener& l) { l.onCustomAuthenticationFailed(message); });
}
void CountedRoomService::onDisconnected(DisconnectCause cause) {
  forEachListener([&](RoomServiceListener& l) { l.onDisconnected(cause); });
}
void CountedRoomService::onJoinedLobby() {
  forEachListener([](RoomServiceListener& l) { l.onJoinedLobby(); });
}
void CountedRoomService::onLeftLobby() {
  forEachListener([](RoomServiceListener& l) { l.onLeftLobby(); });
}
void CountedRoomService::onCreatedRoom() {
  forEachListener([](RoomServiceListener& l) { l.onCreatedRoom(); });
}
void CountedRoomService::onJoinedRoom() {
  forEachListener([](RoomServiceListener& l) { l.onJoinedRoom(); });
}
void CountedRoomService::onCreateRoomFailed(RoomErrorCode code, const std::string& message) {
  forEachListener([&](RoomServiceListener& l) { l.onCreateRoomFailed(code, message); });
}
void CountedRoomService::onJoinRoomFailed(RoomErrorCode code, const std::string& message) {
  forEachListener([&](RoomServiceListener& l) { l.onJoinRoomFailed(code, message); });
}
void CountedRoomService::onRandomJoinFailed(RoomErrorCode code, const std::string& message) {
  forEachListener([&](RoomServiceListener& l) { l.onRandomJoinFailed(code, message); });
}
void CountedRoomService::onLeftRoom() {
  forEachListener([](RoomServiceListener& l) { l.onLeftRoom(); });
}
void CountedRoomService::onPlayerConnected(const RoomPlayer& player) {
  forEachListener([&](RoomServiceListener& l) { l.onPlayerConnected(player); });
}
void CountedRoomService::onPlayerDisconnected(const RoomPlayer& player) {
  forEachListener([&](RoomServiceListener& l) { l.onPlayerDisconnected(player); });
}
void CountedRoomService::onMasterClientSwitched(const RoomPlayer& newMaster) {
  forEachListener([&](RoomServiceListener& l) { l.onMasterClientSwitched(newMaster); });
}
void CountedRoomService::onRoomPropertiesChanged(const Properties& customProperties) {
  forEachListener([&](RoomServiceListener& l) { l.onRoomPropertiesChanged(customProperties); });
}
void CountedRoomService::onEvent(uint8_t code, const EventContent& content, int senderId) {
  // Counted before the listeners run, so one that reads received() or raises an answer from its
  // handler finds this event included. It counts once however many listeners there are, even none.
  ++received_;
  forEachListener([&](RoomServiceListener& l) { l.onEvent(code, content, senderId); });
}

}  // namespace td::sim
