// PlayerObject: a bot seat's made-up record (ranges, draw order on the device's Random, no backend call) and
// a human seat's record fetched from the backend, including answers that fail or arrive after the seat ended.
#include "core/player_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/backend_service.h"

namespace td {
namespace {

// Keeps the getUserData requests so that a test answers them when it likes, as the App's queue would.
class FakeBackend : public BackendService {
 public:
  struct Request {
    std::string playerId;
    ResultCallback<UserData> onSuccess;
    ErrorCallback onError;
  };
  void invoke(std::shared_ptr<BackendCall> call) override {
    const auto* args = call->argumentsOf(backend_ops::getUserData);
    if (!args) return BackendService::invoke(std::move(call));
    requests.push_back({std::get<0>(*args), [call](const UserData& d) { call->answer(backend_ops::getUserData, d); },
                        [call](const ServiceError& e) { call->fail(e); }});
  }
  std::vector<Request> requests;
};

class PlayerObjectTest : public ::testing::Test {
 protected:
  PlayerObjectTest() { app.provide<BackendService>(backend); }
  App app{App::Options{.seed = 20240611}};
  App::Scope scope{app};
  MemoryLogSink log{app.log()};
  std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
};

int asInt(const MyPlayerData& d, const std::string& key) {
  const auto text = d.value(key);
  EXPECT_TRUE(text.has_value()) << key;
  if (!text) return INT_MIN;
  EXPECT_EQ(std::to_string(std::stoi(*text)), *text) << key << " is not plain decimal";
  return std::stoi(*text);
}

TEST_F(PlayerObjectTest, BotSeatsGetARecordWithinTheirRanges) {
  struct Span {
    const std::string* key;
    int lo, hi, step;  // every value is a multiple of step in [lo, hi]
    int seenLo = INT_MAX, seenHi = INT_MIN;
  } spans[] = {{&MyPlayerData::GamesPlayedKey, 500, 999, 1},
               {&MyPlayerData::TwoPlayerWinsKey, 1, 249, 1},
               {&MyPlayerData::FourPlayerWinsKey, 1, 249, 1},
               {&MyPlayerData::TotalEarningsKey, 1000000, 4999900, 100},
               {&MyPlayerData::CoinsKey, 100, 999900, 100}};
  for (int i = 0; i < 20000; ++i) {
    PlayerObject bot("Bot", "_BOT" + std::to_string(i % 3), namedPicture("avatar_1"));
    ASSERT_TRUE(bot.isBot);
    ASSERT_TRUE(bot.data.loaded());
    ASSERT_EQ(bot.data.data->size(), 5u);
    for (auto& s : spans) {
      const int v = asInt(bot.data, *s.key);
      ASSERT_GE(v, s.lo) << *s.key;
      ASSERT_LE(v, s.hi) << *s.key;
      ASSERT_EQ(v % s.step, 0) << *s.key;
      s.seenLo = std::min(s.seenLo, v);
      s.seenHi = std::max(s.seenHi, v);
    }
  }
  // The narrow ranges are covered end to end: an off-by-one in a bound shows here.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(spans[i].seenLo, spans[i].lo) << *spans[i].key;
    EXPECT_EQ(spans[i].seenHi, spans[i].hi) << *spans[i].key;
  }
  EXPECT_TRUE(backend->requests.empty());
  EXPECT_FALSE(log.containsPrefix("Get player data request"));
}

TEST_F(PlayerObjectTest, BotRecordIsDrawnFromTheDevicesRandomInTableOrder) {
  Random replay(0);
  replay.restore(app.random().state());
  PlayerObject bot("Robo", "x_BOT2", namedPicture("avatar_4"));
  EXPECT_EQ(bot.name, "Robo");
  EXPECT_EQ(bot.id, "x_BOT2");  // "_BOT" anywhere in the id makes a bot
  EXPECT_EQ(bot.avatar->name, "avatar_4");
  EXPECT_TRUE(bot.isActive);
  EXPECT_EQ(bot.finishedPawns, 0);
  EXPECT_FALSE(bot.canEnterHome);

  const MyPlayerData::Values expected = {
      {"GamesPlayed", std::to_string(replay.Range(500, 1000))},
      {"TwoPlayerWins", std::to_string(replay.Range(1, 250))},
      {"FourPlayerWins", std::to_string(replay.Range(1, 250))},
      {"TotalEarnings", std::to_string(100 * replay.Range(10000, 50000))},
      {"Coins", std::to_string(100 * replay.Range(1, 10000))},
  };
  EXPECT_EQ(*bot.data.data, expected);
  EXPECT_EQ(app.random().state(), replay.state());  // exactly five draws were made
}

TEST_F(PlayerObjectTest, HumanSeatGetsItsRecordFromTheBackend) {
  GameManager& gm = GameManager::Instance();
  gm.nameMy = "Me";
  auto seat = std::make_shared<PlayerObject>("Ana", "A1B2C3", namedPicture("avatar_2"));
  EXPECT_FALSE(seat->isBot);
  EXPECT_TRUE(seat->isActive);
  EXPECT_FALSE(seat->data.loaded());  // empty until the backend answers
  EXPECT_EQ(seat->data.GetCoins(), 0);
  ASSERT_EQ(backend->requests.size(), 1u);
  EXPECT_EQ(backend->requests[0].playerId, "A1B2C3");
  EXPECT_TRUE(log.contains("Get player data request: A1B2C3"));

  backend->requests[0].onSuccess(UserData{{"Coins", {"5000", true}}, {"PlayerName", {"Ana", true}}});
  ASSERT_TRUE(seat->data.loaded());
  EXPECT_EQ(*seat->data.data, (MyPlayerData::Values{{"Coins", "5000"}, {"PlayerName", "Ana"}}));
  // Somebody else's record: the local profile stays as it was.
  EXPECT_EQ(gm.nameMy, "Me");
  EXPECT_FALSE(log.contains("MY DATA LOADED"));
}

TEST_F(PlayerObjectTest, FailedOrLateAnswersLeaveTheRecordEmpty) {
  auto failed = std::make_shared<PlayerObject>("Bo", "B0", nullptr);
  auto gone = std::make_shared<PlayerObject>("Cy", "C0", nullptr);
  auto goneToo = std::make_shared<PlayerObject>("Di", "D0", nullptr);
  ASSERT_EQ(backend->requests.size(), 3u);

  backend->requests[0].onError(ServiceError{ServiceErrorCode::NotFound, "no such player", "B0"});
  EXPECT_FALSE(failed->data.loaded());
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back().level, LogLevel::Error);
  EXPECT_EQ(log.lines().back().text, "Data updated error no such player");

  gone.reset();  // the next match replaced the seats before the answers came
  goneToo.reset();
  backend->requests[1].onSuccess(UserData{{"Coins", {"1", true}}});
  backend->requests[2].onError(ServiceError{ServiceErrorCode::StorageFailure, "late", ""});
  EXPECT_TRUE(log.contains("Data updated error late"));
}

TEST(PlayerObjectWithoutBackendTest, MissingBackendIsLoggedAndTheRecordStaysEmpty) {
  App app{App::Options{}};
  App::Scope scope(app);
  MemoryLogSink log(app.log());
  PlayerObject seat("Ana", "A1", nullptr);
  EXPECT_FALSE(seat.data.loaded());
  EXPECT_TRUE(log.contains("Get player data request: A1"));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1].level, LogLevel::Error);
}

}  // namespace
}  // namespace td
