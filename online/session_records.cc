// SessionManager: the operations on the local player's data record that other parts of the game call by
// name. Every write goes through the App's record writer (player_data_writer.h).
#include <algorithm>
#include <cstdint>

#include "core/game_manager.h"
#include "core/my_player_data.h"
#include "online/initial_user_data.h"
#include "online/player_data_writer.h"
#include "online/session_manager.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"

namespace td {

void SessionManager::setInitNewAccountData(bool social) {
  App::Scope scope(app());
  writeRecord(InitialUserData(social));
}

// The changes below add to a value of the loaded record. Before the record is loaded that value reads as
// empty, and writing "empty + change" would replace what the backend holds (the balance, the bought packs),
// so such a change is refused and logged instead.
bool SessionManager::recordLoadedFor(const char* operation) {
  App::Scope scope(app());
  return td::recordLoadedFor(operation);
}

void SessionManager::addCoinsRequest(int count) {
  App::Scope scope(app());
  td::addCoinsRequest(count);
}

void SessionManager::updateBoughtChats(int index) {
  if (!recordLoadedFor("updateBoughtChats")) return;
  writeRecord({{MyPlayerData::ChatsKey, GameManager::Instance().myPlayerData.GetChats() + MyPlayerData::packItem(index)}});
}

void SessionManager::UpdateBoughtEmojis(int index) {
  if (!recordLoadedFor("UpdateBoughtEmojis")) return;
  writeRecord({{MyPlayerData::EmojiKey, GameManager::Instance().myPlayerData.GetEmoji() + MyPlayerData::packItem(index)}});
}

void SessionManager::getPlayerDataRequest() {
  app().log().info("Get player data request!!");
  BackendService* b = backend();
  if (!b) return app().log().error("Data updated error no backend service on this device");
  b->getUserData(
      myPlayerId,
      guarded([this](const UserData& data) {
        MyPlayerData::Values values;
        for (const auto& [key, record] : data) values.emplace(key, record.value);
        App::Scope scope(app());
        GameManager::Instance().myPlayerData = MyPlayerData(std::move(values), true);
        app().log().info("Get player data request finish!!");
        // The coins statistic follows every coin change, but a new account's first coins were written
        // before its record was loaded: without this the player would be missing from the leaderboard
        // until its coins next change.
        td::UpdatePlayerLeaderboard();
        if (menuRoutine_) StopCoroutine(menuRoutine_);
        menuRoutine_ = StartCoroutine(loadSceneMenu());
      }),
      guarded([this](const ServiceError& error) { app().log().error("Data updated error " + error.message); }));
}

void SessionManager::UpdatePlayerLeaderboard() {
  App::Scope scope(app());
  td::UpdatePlayerLeaderboard();
}

}  // namespace td
