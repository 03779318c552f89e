// PlayFabManager: rooms, bots and the start of a match. The session manager owns a RoomMatchmaker and
// forwards its matchmaking operations and room events to it; the matchmaker's timers and routines run on
// the session manager, which survives scene loads.
#include "online/playfab_manager.h"
#include "online/room_matchmaker.h"

namespace td {

// Creates the matchmaker on first use and returns the same one afterwards. The forwarding methods
// below all come through here, so neither a button press nor a room event needs it to exist
// beforehand. Its two callbacks read this manager's fields when called, not when created, so later
// changes to the lobby flags and the avatar list are seen. They capture `this`, which means they
// must not be called once the manager is gone.
RoomMatchmaker& PlayFabManager::matchmaking() {
  if (!matchmaker_)
    matchmaker_ = std::make_shared<RoomMatchmaker>(
        *this, [this] { return isInMaster && isInLobby; }, [this] { return avatarSprites; });
  return *matchmaker_;
}

void PlayFabManager::JoinRoomAndStartGame() { matchmaking().JoinRoomAndStartGame(); }
void PlayFabManager::CreatePrivateRoom() { matchmaking().CreatePrivateRoom(); }
// Gives -1 when no opponent slot is free, so check the result before using it as an index.
int PlayFabManager::GetFirstFreeSlot() { return matchmaking().GetFirstFreeSlot(); }
void PlayFabManager::WaitForNewPlayer() { matchmaking().WaitForNewPlayer(); }
void PlayFabManager::StartGame() { matchmaking().StartGame(); }
void PlayFabManager::LoadGameScene() { matchmaking().LoadGameScene(); }

void PlayFabManager::onCreatedRoom() { matchmaking().onCreatedRoom(); }
// Runs after onCreatedRoom on the device that made the room; the matchmaker relies on that order
// for ownership and for showing the room name.
void PlayFabManager::onJoinedRoom() { matchmaking().onJoinedRoom(); }
void PlayFabManager::onCreateRoomFailed(RoomErrorCode code, const std::string& message) {
  matchmaking().onCreateRoomFailed(code, message);
}
void PlayFabManager::onJoinRoomFailed(RoomErrorCode code, const std::string& message) {
  matchmaking().onJoinRoomFailed(code, message);
}
void PlayFabManager::onRandomJoinFailed(RoomErrorCode code, const std::string& message) {
  matchmaking().onRandomJoinFailed(code, message);
}
// Leaving a room also resets the GameManager's data, so read what is still needed before that.
void PlayFabManager::onLeftRoom() { matchmaking().onLeftRoom(); }
void PlayFabManager::onPlayerConnected(const RoomPlayer& player) { matchmaking().onPlayerConnected(player); }
void PlayFabManager::onPlayerDisconnected(const RoomPlayer& player) { matchmaking().onPlayerDisconnected(player); }
void PlayFabManager::onMasterClientSwitched(const RoomPlayer& newMaster) {
  matchmaking().onMasterClientSwitched(newMaster);
}
void PlayFabManager::onRoomPropertiesChanged(const Properties& customProperties) {
  matchmaking().onRoomPropertiesChanged(customProperties);
}
void PlayFabManager::onEvent(uint8_t code, const EventContent& content, int senderId) {
  matchmaking().OnEvent(code, content, senderId);
}

}  // namespace td
