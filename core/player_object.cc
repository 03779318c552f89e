/*
 * Gives a seat its data record in one of two ways, chosen by its id when it is built. A bot's
 * record is drawn on the spot, while any other seat sends a request whose answer fills data
 * through a callback. That callback may outlive the seat, so it checks alive_ first.
 */
#include "core/player_object.h"

#include <utility>

#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/services/backend_service.h"

namespace td {

PlayerObject::PlayerObject(std::string name_, std::string id_, Picture avatar_)
    : name(std::move(name_)), avatar(std::move(avatar_)), id(std::move(id_)), isActive(true) {
  // Tests the member id; the parameter id_ has already been moved from.
  if (isBotId(id)) {
    isBot = true;
    data = botRecord();
  } else {
    isBot = false;
    getPlayerDataRequest(id);
  }
}

MyPlayerData PlayerObject::botRecord() {
  // Drawn one after the other in this order, integer ranges excluding their upper bound.
  Random& random = App::current().random();
  // The ranges keep the record plausible: wins reach at most 249 + 249 = 498, below the smallest
  // 500 games played.
  const int gamesPlayed = random.Range(500, 1000);
  const int twoPlayerWins = random.Range(1, 250);
  const int fourPlayerWins = random.Range(1, 250);
  // Gives 1,000,000 to 4,999,900 in steps of 100.
  const int totalEarnings = 100 * random.Range(10000, 50000);
  const int coins = 100 * random.Range(1, 10000);
  return MyPlayerData(MyPlayerData::Values{
      {MyPlayerData::GamesPlayedKey, std::to_string(gamesPlayed)},
      {MyPlayerData::TwoPlayerWinsKey, std::to_string(twoPlayerWins)},
      {MyPlayerData::FourPlayerWinsKey, std::to_string(fourPlayerWins)},
      {MyPlayerData::TotalEarningsKey, std::to_string(totalEarnings)},
      {MyPlayerData::CoinsKey, std::to_string(coins)},
  });
}

void PlayerObject::getPlayerDataRequest(const std::string& playerId) {
  logInfo("Get player data request: " + playerId);
  BackendService* backend = App::current().get<BackendService>();
  if (!backend) {
    logError("Get player data request: no backend service on this device, record of " + playerId + " left empty");
    return;
  }
  // The callback holds a weak pointer, as a shared one would keep alive_ going and the check would
  // never see the seat gone.
  std::weak_ptr<char> alive = alive_;
  backend->getUserData(
      playerId,
      [this, alive](const UserData& values) {
        // Must stay ahead of any use of this, which dangles once the seat is destroyed.
        if (alive.expired()) return;  // the seat's match is over
        MyPlayerData::Values record;
        for (const auto& [key, entry] : values) record.emplace(key, entry.value);
        data = MyPlayerData(std::move(record));
      },
      [](const ServiceError& error) { logError("Data updated error " + error.message); });
}

}  // namespace td
