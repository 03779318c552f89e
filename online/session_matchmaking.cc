// SessionManager: rooms, bots and the start of a match. The session manager owns a RoomMatchmaker and
// forwards its matchmaking operations and room events to it; the matchmaker's timers and routines run on
// the session manager, which survives scene loads.
#include "online/session_manager.h"
#include "online/room_matchmaker.h"

namespace td {

// Creates the matchmaker on first use, so whichever operation or room event arrives first finds
// one and later calls get the same instance. The two callbacks capture this and read isInMaster,
// isInLobby and avatarSprites each time they are called: the matchmaker sees the session's state
// at that moment, not as it was when it was built. Because they hold a bare pointer, they must not
// be called after this SessionManager is gone.
RoomMatchmaker& SessionManager::matchmaking() {
  if (!matchmaker_)
    matchmaker_ = std::make_shared<RoomMatchmaker>(
        *this, [this] { return isInMaster && isInLobby; }, [this] { return avatarSprites; });
  return *matchmaker_;
}

void SessionManager::JoinRoomAndStartGame() { matchmaking().JoinRoomAndStartGame(); }
void SessionManager::CreatePrivateRoom() { matchmaking().CreatePrivateRoom(); }
int SessionManager::GetFirstFreeSlot() { return matchmaking().GetFirstFreeSlot(); }
void SessionManager::WaitForNewPlayer() { matchmaking().WaitForNewPlayer(); }
void SessionManager::StartGame() { matchmaking().StartGame(); }
void SessionManager::LoadGameScene() { matchmaking().LoadGameScene(); }

// Room events take the same path as the operations, so one that arrives before any operation
// creates the matchmaker instead of meeting a null pointer.
void SessionManager::onCreatedRoom() { matchmaking().onCreatedRoom(); }
void SessionManager::onJoinedRoom() { matchmaking().onJoinedRoom(); }
void SessionManager::onCreateRoomFailed(RoomErrorCode code, const std::string& message) {
  matchmaking().onCreateRoomFailed(code, message);
}
void SessionManager::onJoinRoomFailed(RoomErrorCode code, const std::string& message) {
  matchmaking().onJoinRoomFailed(code, message);
}
void SessionManager::onRandomJoinFailed(RoomErrorCode code, const std::string& message) {
  matchmaking().onRandomJoinFailed(code, message);
}
void SessionManager::onLeftRoom() { matchmaking().onLeftRoom(); }
void SessionManager::onPlayerConnected(const RoomPlayer& player) { matchmaking().onPlayerConnected(player); }
void SessionManager::onPlayerDisconnected(const RoomPlayer& player) { matchmaking().onPlayerDisconnected(player); }
void SessionManager::onMasterClientSwitched(const RoomPlayer& newMaster) {
  matchmaking().onMasterClientSwitched(newMaster);
}
void SessionManager::onRoomPropertiesChanged(const Properties& customProperties) {
  matchmaking().onRoomPropertiesChanged(customProperties);
}
// Nothing is decoded here: code, content and sender reach the matchmaker unchanged.
void SessionManager::onEvent(uint8_t code, const EventContent& content, int senderId) {
  matchmaking().OnEvent(code, content, senderId);
}

}  // namespace td
