// The local player's data record: what each record operation writes locally and sends to the backend, in
// which order, and what happens before the record is loaded or when the backend refuses. A recording backend
// shows the exact requests; the end-to-end tests run the same operations against the real services.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/game_manager.h"
#include "core/my_player_data.h"
#include "core/static_game_variables_controller.h"
#include "core/static_strings.h"
#include "online/initial_user_data.h"
#include "online/player_data_writer.h"
#include "online/session_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/backend_service.h"

namespace td {
namespace {

using Changes = std::map<std::string, std::string>;

// Records the record and statistic requests in the order they are sent and answers them between frames,
// with an error when `refuse` is set.
class RecordingBackend : public BackendService {
 public:
  explicit RecordingBackend(App& app) : app_(app) {}
  // `what` tells which of the other two fields is filled: a "data" request leaves `statistics`
  // empty and a "statistic" request leaves `changes` empty.
  struct Request {
    std::string what;  // "data" or "statistic"
    Changes changes;
    std::vector<StatisticUpdate> statistics;
  };
  std::vector<Request> requests;
  UserData stored;  // what getUserData answers
  // Read when a request arrives, not when its answer is delivered, so a test has to set it before
  // the operation it wants refused.
  bool refuse = false;

  // argumentsOf gives null unless the call is for the named operation, so the chain tries one
  // operation after another. Loading the record is answered but not added to `requests`, which
  // lets tests count writes alone.
  void invoke(std::shared_ptr<BackendCall> call) override {
    if (const auto* a = call->argumentsOf(backend_ops::updateUserData)) {
      EXPECT_EQ(std::get<1>(*a), UserDataPermission::Public);
      requests.push_back({"data", std::get<0>(*a), {}});
      answer(call, "record refused");
    } else if (const auto* s = call->argumentsOf(backend_ops::updateStatistics)) {
      requests.push_back({"statistic", {}, std::get<0>(*s)});
      answer(call, "statistic refused");
    } else if (call->argumentsOf(backend_ops::getUserData)) {
      if (refuse) {
        // Posting the answer instead of giving it inside invoke keeps the caller from seeing a
        // result before its own call returns; tests must tick the app to receive it.
        app_.post([call] { call->fail(ServiceError{ServiceErrorCode::StorageFailure, "no records today", ""}); });
      } else {
        // The record is copied when the request is made, so changing `stored` afterwards does not
        // alter an answer already on its way.
        app_.post([call, data = stored] { call->answer(backend_ops::getUserData, data); });
      }
    } else {
      // Other operations go to the base class, and the call can be moved because this branch does
      // not use it again.
      BackendService::invoke(std::move(call));
    }
  }

 private:
  // Answers a record or statistic write (both answer Done).
  void answer(std::shared_ptr<BackendCall> call, const char* message) {
    // The lambda keeps only the pointer to the message, which works because both callers pass
    // string literals that outlive the posted answer.
    if (refuse) app_.post([call, message] { call->fail(ServiceError{ServiceErrorCode::StorageFailure, message, ""}); });
    else app_.post([call] { call->answerAny(Result<std::any>(std::any(Done{}))); });
  }
  App& app_;
};

class PlayerRecordTest : public ::testing::Test {
 protected:
  PlayerRecordTest() {
    // The backend is provided before the session manager is created, so the manager cannot meet an
    // app without it. The tick lets the new components start, and clearing the log afterwards
    // leaves each test with only its own lines.
    app.provide<BackendService>(backend);
    auto& statics = app.scenes().CreateRoot(StaticGameVariablesController::kObjectName)
                        .AddComponent<StaticGameVariablesController>();
    // With two pictures only the indexes 0 and 1 exist, which is what the fallback cases for the
    // avatar rely on.
    statics.avatars = {namedPicture("avatar_0"), namedPicture("avatar_1")};
    manager = &app.scenes().CreateRoot(SessionManager::kObjectName).AddComponent<SessionManager>();
    app.tick(1.0 / 60);
    log.clear();
  }
  // Replaces the local record directly and sends nothing, so requests counted after it come from
  // the operation under test.
  void load(MyPlayerData::Values values) { gm.myPlayerData = MyPlayerData(std::move(values)); }
  // The marker keeps a missing key apart from one stored as an empty string, such as "Chats" in a
  // new account.
  std::string local(const std::string& key) { return gm.myPlayerData.value(key).value_or("<absent>"); }

  // Members are built in this order, and it matters: the scope makes the app current before
  // GameManager::Instance() is called without an argument, and the log and the backend both need
  // the finished app.
  App app{App::Options{}};
  App::Scope scope{app};
  MemoryLogSink log{app.log()};
  std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>(app);
  GameManager& gm = GameManager::Instance();
  SessionManager* manager = nullptr;
};

TEST_F(PlayerRecordTest, AddedCoinsAreWrittenThenMirroredIntoTheStatistic) {
  load({{"Coins", "5000"}, {"PlayerName", "Ana"}});
  manager->addCoinsRequest(250);
  EXPECT_EQ(local("Coins"), "5250");
  ASSERT_EQ(backend->requests.size(), 2u);
  EXPECT_EQ(backend->requests[0].what, "data");
  EXPECT_EQ(backend->requests[0].changes, (Changes{{"Coins", "5250"}}));
  EXPECT_EQ(backend->requests[1].what, "statistic");
  ASSERT_EQ(backend->requests[1].statistics.size(), 1u);
  EXPECT_EQ(backend->requests[1].statistics[0].statisticName, StaticStrings::leaderboardName);
  // The statistic receives the new total, 5000 + 250 = 5250, not the amount added.
  EXPECT_EQ(backend->requests[1].statistics[0].value, 5250);
  app.tick(1.0 / 60);
  // The first two lines are logged during the call, the last two when the tick delivers the
  // answers, with the record's answer ahead of the statistic's.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"SAVE: Coins", "AA", "Data updated successfull ",
                                                   "Leaderboard update Complete"}));
}

TEST_F(PlayerRecordTest, CoinSumsStayWithinTheRecordsRange) {
  struct Case {
    const char* stored;
    int count;
    const char* written;
  };
  // Sums are limited to the range of a 32-bit int instead of wrapping: 2147483000 + 1000000 would
  // be 2148483000, so 2147483647 is written. For "12abc" the whole text is rejected, not read up
  // to the letters, so the result is 0 + 250 and not 262.
  const Case cases[] = {
      {"5000", -1000, "4000"},       // a purchase
      {"100", -250, "-150"},         // the caller checks the balance; the record takes any result
      {"2147483000", 1000000, "2147483647"},
      {"-2147483000", -1000000, "-2147483648"},
      {"12abc", 250, "250"},         // damaged value reads as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    load({{"Coins", c.stored}});
    // Requests pile up across the loop, so without clearing them requests[0] would still belong to
    // the first case.
    backend->requests.clear();
    manager->addCoinsRequest(c.count);
    EXPECT_EQ(local("Coins"), c.written);
    ASSERT_FALSE(backend->requests.empty());
    EXPECT_EQ(backend->requests[0].changes.at("Coins"), c.written);
  }
}

TEST_F(PlayerRecordTest, BoughtPacksAppendOneItemEachTime) {
  load({{"Chats", ""}, {"Emoji", ";'1'"}});
  manager->updateBoughtChats(3);
  EXPECT_EQ(local("Chats"), ";'3'");
  // Buying the same pack again adds a second entry; the list is not checked for duplicates.
  manager->updateBoughtChats(3);
  EXPECT_EQ(local("Chats"), ";'3';'3'");
  manager->UpdateBoughtEmojis(4);
  EXPECT_EQ(local("Emoji"), ";'1';'4'");
  // Three purchases make three requests, so a change to the packs sends no statistic.
  ASSERT_EQ(backend->requests.size(), 3u);
  EXPECT_EQ(backend->requests[1].changes, (Changes{{"Chats", ";'3';'3'"}}));
  EXPECT_EQ(backend->requests[2].changes, (Changes{{"Emoji", ";'1';'4'"}}));

  // A record without the key: the backend gets the getter's default followed by the item.
  load({});
  manager->UpdateBoughtEmojis(2);
  manager->updateBoughtChats(5);
  // The first three requests are still in the list, so these are numbers 3 and 4. The default for
  // missing emojis is the text "error", which ends up in front of the item, while missing chats
  // start from an empty string.
  EXPECT_EQ(backend->requests[3].changes, (Changes{{"Emoji", "error;'2'"}}));
  EXPECT_EQ(backend->requests[4].changes, (Changes{{"Chats", ";'5'"}}));
  EXPECT_EQ(local("Emoji"), "<absent>");
}

TEST_F(PlayerRecordTest, BeforeTheRecordLoadsWritesGoOnlyToTheBackend) {
  // Without a record the two getters differ in their defaults: -1 for the games played, 0 for the
  // coins.
  EXPECT_EQ(gm.myPlayerData.GetPlayedGamesCount(), -1);
  EXPECT_EQ(gm.myPlayerData.GetCoins(), 0);
  UpdateUserData({{"LoggedType", "Guest"}, {"Coins", "700"}});
  ASSERT_EQ(backend->requests.size(), 1u) << "no statistic without a loaded record";
  EXPECT_EQ(backend->requests[0].changes, (Changes{{"Coins", "700"}, {"LoggedType", "Guest"}}));
  EXPECT_FALSE(gm.myPlayerData.loaded());
  // "SAVE: " lines belong to a loaded record, so their absence shows that no local write was
  // tried.
  EXPECT_FALSE(log.containsPrefix("SAVE: "));
}

// Adding to a value that is not known yet would replace the stored balance or pack list with the change
// alone: those operations wait for the record.
TEST_F(PlayerRecordTest, ChangesThatAddToAStoredValueNeedTheLoadedRecord) {
  manager->addCoinsRequest(250);
  manager->updateBoughtChats(1);
  manager->UpdateBoughtEmojis(2);
  EXPECT_TRUE(backend->requests.empty());
  EXPECT_TRUE(log.contains("addCoinsRequest refused: the player's record is not loaded yet"));
  EXPECT_TRUE(log.contains("updateBoughtChats refused: the player's record is not loaded yet"));
  EXPECT_TRUE(log.contains("UpdateBoughtEmojis refused: the player's record is not loaded yet"));
  load({{"Coins", "5000"}});
  // The refused 250 was dropped, not queued: the balance becomes 5250, where a replay of the
  // earlier call would give 5500.
  manager->addCoinsRequest(250);
  ASSERT_FALSE(backend->requests.empty());
  EXPECT_EQ(backend->requests[0].changes, (Changes{{"Coins", "5250"}}));
}

TEST_F(PlayerRecordTest, AKeyTheLocalCopyLacksGoesOnlyToTheBackend) {
  load({{"Coins", "10"}, {"LoggedType", "Guest"}});
  UpdateUserData({{"FacebookID", "fb-77"}, {"LoggedType", "Facebook"}});
  EXPECT_EQ(local("FacebookID"), "<absent>");
  EXPECT_EQ(local("LoggedType"), "Facebook");
  ASSERT_EQ(backend->requests.size(), 1u) << "no coin change, no statistic";
  EXPECT_EQ(backend->requests[0].changes, (Changes{{"FacebookID", "fb-77"}, {"LoggedType", "Facebook"}}));
  // The "SAVE: " line appears for FacebookID too, although the local copy did not take it, so that
  // line does not prove a local change.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"SAVE: FacebookID", "SAVE: LoggedType", "AA"}));
}

TEST_F(PlayerRecordTest, TheFortuneTimeIsWrittenWhenMissing) {
  // Setting the clock to a fixed time makes the written value predictable, so it can be compared
  // exactly.
  app.clock().setWallTicks(638400000000000000LL);
  load({{"Coins", "10"}});
  const std::string now = std::to_string(app.clock().wallTicks());
  // This getter also writes: when the time is missing it returns the current ticks and sends the
  // same value to the backend, so a mere read can cause a request.
  EXPECT_EQ(gm.myPlayerData.GetLastFortuneTime(), now);
  ASSERT_EQ(backend->requests.size(), 1u);
  EXPECT_EQ(backend->requests[0].changes, (Changes{{"FortuneWheelLastFreeTime", now}}));
}

TEST_F(PlayerRecordTest, RefusedWritesAreLoggedAndTheLocalCopyKeepsTheChange) {
  load({{"Coins", "5000"}});
  backend->refuse = true;
  manager->addCoinsRequest(-500);
  app.tick(1.0 / 60);
  // The local change is made before the answer is known and is not rolled back, so 5000 - 500
  // stays 4500 although the backend refused it.
  EXPECT_EQ(local("Coins"), "4500");
  EXPECT_TRUE(log.contains("Data updated error record refused"));
  EXPECT_TRUE(log.contains("Leaderboard Error: statistic refused"));
  // The statistic goes out without waiting for the record's answer, so a refused record write does
  // not hold it back.
  EXPECT_EQ(backend->requests.size(), 2u) << "no retry";
}

TEST_F(PlayerRecordTest, NewAccountDataHoldsEveryInitialValue) {
  app.clock().setWallTicks(638000000000000000LL);
  manager->setInitNewAccountData(false);
  manager->setInitNewAccountData(true);
  // Both data sets contain Coins, yet no statistic follows, because no record is loaded at this
  // point.
  ASSERT_EQ(backend->requests.size(), 2u);
  const Changes guest = backend->requests[0].changes;
  const Changes social = backend->requests[1].changes;
  const Changes expectedGuest = {{"TitleFirstLogin", "1"}, {"TotalEarnings", "0"}, {"GamesPlayed", "0"},
                                 {"TwoPlayerWins", "0"},   {"FourPlayerWins", "0"}, {"Coins", "5000"},
                                 {"Chats", ""},            {"Emoji", ""},           {"AvatarIndex", "0"},
                                 {"FortuneWheelLastFreeTime", "638000000000000000"}};
  EXPECT_EQ(guest, expectedGuest);
  // The social account starts as a copy of the guest's, so the comparison also proves that nothing
  // but the coins and the avatar differs.
  Changes expectedSocial = expectedGuest;
  expectedSocial["Coins"] = "20000";
  expectedSocial["AvatarIndex"] = "fb";
  EXPECT_EQ(social, expectedSocial);
  EXPECT_EQ(InitialUserData(true, 42).at("FortuneWheelLastFreeTime"), "42");
}

TEST_F(PlayerRecordTest, LoadingTheRecordFillsTheProfile) {
  struct Case {
    const char* avatarIndex;
    const char* expectedAvatar;
  };
  // Indexes the table does not have fall back to avatar 0; "fb" is the social picture.
  const Case cases[] = {{"1", "avatar_1"}, {"7", "avatar_0"}, {"-1", "avatar_0"}, {"x", "avatar_0"},
                        {"fb", "social"}};
  // Must be set before the load, since an index of "fb" takes its picture from here and not from
  // the avatar table.
  gm.socialAvatar = namedPicture("social");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.avatarIndex);
    log.clear();
    backend->stored = UserData{{"PlayerName", {"Ana", true}}, {"AvatarIndex", {c.avatarIndex, true}},
                               {"Coins", {"5000", true}}};
    manager->getPlayerDataRequest();
    EXPECT_FALSE(log.contains("Get player data request finish!!")) << "the answer comes between frames";
    app.tick(1.0 / 60);
    // The loaded coins also go to the coins statistic; its answer comes in a later frame.
    std::vector<std::string> lines = log.texts();
    // Taking out the statistic's line leaves the three lines of the load itself, whose order is
    // then compared exactly.
    std::erase(lines, "Leaderboard update Complete");
    EXPECT_EQ(lines, (std::vector<std::string>{"Get player data request!!", "MY DATA LOADED",
                                               "Get player data request finish!!"}));
    log.clear();
    app.tick(1.0 / 60);
    EXPECT_TRUE(log.contains("Leaderboard update Complete"));
    EXPECT_EQ(gm.myPlayerData.GetCoins(), 5000);
    EXPECT_EQ(gm.nameMy, "Ana");
    ASSERT_TRUE(gm.avatarMy);
    EXPECT_EQ(gm.avatarMy->name, c.expectedAvatar);
  }
}

TEST_F(PlayerRecordTest, AFailedLoadLeavesNoRecordAndNoMenu) {
  backend->refuse = true;
  // Both flags are set by hand, so if no scene loads, it is not because one of them was still
  // false.
  manager->isInMaster = manager->isInLobby = true;
  manager->getPlayerDataRequest();
  // A whole second of frames gives the refusal time to arrive and a scene load time to start, so
  // the zero count below means more than it would after a single tick.
  app.run(1.0);
  EXPECT_TRUE(log.contains("Data updated error no records today"));
  EXPECT_FALSE(gm.myPlayerData.loaded());
  EXPECT_EQ(app.scenes().loadCount(), 0);
}

}  // namespace
}  // namespace td
