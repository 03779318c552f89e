#include "online/player_data_writer.h"

#include <memory>

#include "core/game_manager.h"
#include "core/my_player_data.h"
#include "core/static_strings.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"

namespace td {

void PlayerDataWriter::UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes) {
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
    return;
  }
  App* app = &app_;
  backend->updateUserData(
      changes, UserDataPermission::Public, [app] { app->log().info("Data updated successfull "); },
      [app](const ServiceError& error) { app->log().error("Data updated error " + error.message); });
  if (coinsChanged) {
    App::Scope scope(app_);
    td::UpdatePlayerLeaderboard();
  }
}

void UpdateUserData(const std::map<std::string, std::string>& changes) {
  App& app = App::current();
  ensurePlayerDataWriter(app);
  app.get<UserDataWriter>()->UpdateUserData(GameManager::Instance().myPlayerData, changes);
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
  if (!app.get<UserDataWriter>()) app.provide<UserDataWriter>(std::make_shared<PlayerDataWriter>(app));
}

}  // namespace td
