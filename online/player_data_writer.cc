/*
 * Carries record changes along one path: the free UpdateUserData finds the current App's writer,
 * and the member function edits the loaded copy and hands the whole map to the backend.
 * addCoinsRequest builds on that path, and a coin change that reached the local copy leads on to
 * UpdatePlayerLeaderboard. The free functions work through App::current(), so the right App must
 * be in scope when they are called.
 */
#include "online/player_data_writer.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/game_manager.h"
#include "core/my_player_data.h"
#include "core/static_strings.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"

namespace td {

void PlayerDataWriter::UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes) {
  UpdateUserData(record, changes, {});
}

void PlayerDataWriter::UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes,
                                      WriteDone done) {
  Log& log = app_.log();
  bool coinsChanged = false;
  if (record.loaded()) {
    for (const auto& [key, value] : changes) {
      log.info("SAVE: " + key);
      if (record.value(key)) {
        log.info("AA");
        record.replaceLoadedValue(key, value);
        if (key == MyPlayerData::CoinsKey) coinsChanged = true;
      }
    }
  }
  BackendService* backend = app_.get<BackendService>();
  if (!backend) {
    log.error("Data updated error no backend service on this device");
    if (done) done(false);
    return;
  }
  // The callbacks hold the App's address and a copy of `done`, not `this` or references to locals,
  // so they can still run after this function has returned. The App itself must outlive them.
  App* app = &app_;
  backend->updateUserData(
      changes, UserDataPermission::Public,
      [app, done] {
        app->log().info("Data updated successfull ");
        if (done) done(true);
      },
      [app, done](const ServiceError& error) {
        app->log().error("Data updated error " + error.message);
        if (done) done(false);
      });
  if (coinsChanged) {
    // UpdatePlayerLeaderboard looks up App::current(), which need not be this writer's App without
    // the scope. It reads the coin count from the local record, so it has to come after
    // replaceLoadedValue.
    App::Scope scope(app_);
    td::UpdatePlayerLeaderboard();
  }
}

void UpdateUserData(const std::map<std::string, std::string>& changes, UserDataWriter::WriteDone done) {
  App& app = App::current();
  // Must come before the lookup below, whose result is used without a null check.
  ensurePlayerDataWriter(app);
  app.get<UserDataWriter>()->UpdateUserData(GameManager::Instance().myPlayerData, changes, std::move(done));
}

bool recordLoadedFor(const char* operation) {
  if (GameManager::Instance().myPlayerData.loaded()) return true;
  App::current().log().error(std::string(operation) + " refused: the player's record is not loaded yet");
  return false;
}

bool addCoinsRequest(int count) {
  if (!recordLoadedFor("addCoinsRequest")) return false;
  // In 64 bits and then kept within what the record and the statistic hold: a sum past the 32-bit range
  // would otherwise wrap to a negative balance.
  const int64_t sum = int64_t{GameManager::Instance().myPlayerData.GetCoins()} + count;
  // For example, 2,000,000,000 coins plus 500,000,000 gives 2,500,000,000, which is stored as
  // 2,147,483,647.
  const int64_t coins = std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX);
  UpdateUserData({{MyPlayerData::CoinsKey, std::to_string(coins)}});
  return true;
}

void UpdatePlayerLeaderboard() {
  App& app = App::current();
  BackendService* backend = app.get<BackendService>();
  if (!backend) {
    app.log().error("Leaderboard Error: no backend service on this device");
    return;
  }
  const int coins = GameManager::Instance().myPlayerData.GetCoins();
  App* appPtr = &app;
  backend->updateStatistics(
      {StatisticUpdate{StaticStrings::leaderboardName, coins}},
      [appPtr] { appPtr->log().info("Leaderboard update Complete"); },
      [appPtr](const ServiceError& error) { appPtr->log().error("Leaderboard Error: " + error.message); });
}

void ensurePlayerDataWriter(App& app) {
  // Registered under the interface type, which is also the type looked up, so a writer provided
  // earlier is kept.
  if (!app.get<UserDataWriter>()) app.provide<UserDataWriter>(std::make_shared<PlayerDataWriter>(app));
}

}  // namespace td
