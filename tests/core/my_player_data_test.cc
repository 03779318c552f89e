// MyPlayerData: typed getters over a record that may be absent, incomplete or damaged, the local player's
// profile taken from a loaded record, and the fortune-wheel time written through the device's writer.
#include "core/my_player_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/static_game_variables_controller.h"
#include "core/user_data_writer.h"
#include "platform/engine/engine.h"

namespace td {
namespace {

using Values = MyPlayerData::Values;

class MyPlayerDataTest : public ::testing::Test {
 protected:
  App app{App::Options{}};
  App::Scope scope{app};
  MemoryLogSink log{app.log()};
};

struct IntCase {
  const char* what;
  std::optional<Values> record;  // nullopt: no record loaded
  int coins, earnings, played, twoWins, fourWins;
};

TEST_F(MyPlayerDataTest, IntegerGettersFollowTheirDefaults) {
  const Values full = {{"Coins", "5250"},
                       {"TotalEarnings", "1200"},
                       {"GamesPlayed", "17"},
                       {"TwoPlayerWins", "3"},
                       {"FourPlayerWins", "4"}};
  const Values damaged = {{"Coins", "12abc"},
                          {"TotalEarnings", ""},
                          {"GamesPlayed", " 5"},
                          {"TwoPlayerWins", "+3"},
                          {"FourPlayerWins", "99999999999"}};
  const IntCase cases[] = {
      {"no record", std::nullopt, 0, 0, -1, 0, 0},
      {"empty record", Values{}, 0, 0, 0, 0, 0},
      {"full record", full, 5250, 1200, 17, 3, 4},
      {"negative values", Values{{"Coins", "-250"}, {"GamesPlayed", "-0"}}, -250, 0, 0, 0, 0},
      {"limits", Values{{"Coins", "2147483647"}, {"TotalEarnings", "-2147483648"}}, INT_MAX, INT_MIN, 0, 0, 0},
      {"not numbers", damaged, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MyPlayerData d = c.record ? MyPlayerData(*c.record) : MyPlayerData();
    EXPECT_EQ(d.loaded(), c.record.has_value());
    EXPECT_EQ(d.GetCoins(), c.coins);
    EXPECT_EQ(d.GetTotalEarnings(), c.earnings);
    EXPECT_EQ(d.GetPlayedGamesCount(), c.played);
    EXPECT_EQ(d.GetTwoPlayerWins(), c.twoWins);
    EXPECT_EQ(d.GetFourPlayerWins(), c.fourWins);
  }
  // Only damaged values are reported, one line per read, at error level.
  int errors = 0;
  for (auto& line : log.lines()) errors += line.level == LogLevel::Error;
  EXPECT_EQ(errors, 5);
  EXPECT_TRUE(log.contains("Record value of Coins is not a number: \"12abc\""));
}

TEST_F(MyPlayerDataTest, TextGettersFollowTheirDefaults) {
  const MyPlayerData none;
  const MyPlayerData empty(Values{});
  const MyPlayerData full(Values{{"AvatarIndex", "fb"},
                                 {"Chats", ";'2';'5'"},
                                 {"Emoji", ";'1'"},
                                 {"PlayerName", "Ana"},
                                 {"FortuneWheelLastFreeTime", "638000000000000000"}});
  for (const MyPlayerData* d : {&none, &empty}) {
    EXPECT_EQ(d->GetAvatarIndex(), "");
    EXPECT_EQ(d->GetChats(), "");
    EXPECT_EQ(d->GetEmoji(), "error");
    EXPECT_EQ(d->GetPlayerName(), "Error");
  }
  EXPECT_EQ(full.GetAvatarIndex(), "fb");
  EXPECT_EQ(full.GetChats(), ";'2';'5'");
  EXPECT_EQ(full.GetEmoji(), ";'1'");
  EXPECT_EQ(full.GetPlayerName(), "Ana");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(MyPlayerDataTest, ReplaceLoadedValueNeverAddsKeys) {
  MyPlayerData none;
  EXPECT_FALSE(none.replaceLoadedValue("Coins", "1"));
  EXPECT_FALSE(none.loaded());

  MyPlayerData d(Values{{"Coins", "5000"}});
  EXPECT_TRUE(d.replaceLoadedValue("Coins", "5250"));
  EXPECT_FALSE(d.replaceLoadedValue("FacebookID", "42"));
  EXPECT_EQ(d.GetCoins(), 5250);
  EXPECT_EQ(*d.data, (Values{{"Coins", "5250"}}));
}

// The local player's record fills the profile: the avatar from the table (or the social picture for "fb")
// and the name.
TEST_F(MyPlayerDataTest, TheLocalRecordFillsTheProfile) {
  auto& container = app.scenes().CreateRoot(StaticGameVariablesController::kObjectName);
  auto& statics = container.AddComponent<StaticGameVariablesController>();
  statics.avatars = {namedPicture("avatar_0"), namedPicture("avatar_1"), namedPicture("avatar_2")};
  GameManager& gm = GameManager::Instance();
  gm.socialAvatar = namedPicture("social");

  struct Case {
    std::optional<std::string> avatarIndex;  // nullopt: key missing
    const char* expectedAvatar;
  } cases[] = {{"2", "avatar_2"},  {"0", "avatar_0"}, {"fb", "social"},          {"3", "avatar_0"},
               {"-1", "avatar_0"}, {"x", "avatar_0"}, {std::nullopt, "avatar_0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.avatarIndex.value_or("(missing)"));
    gm.avatarMy = nullptr;
    gm.nameMy = "";
    Values v{{"PlayerName", "Ana"}};
    if (c.avatarIndex) v["AvatarIndex"] = *c.avatarIndex;
    log.clear();
    gm.myPlayerData = MyPlayerData(v, /*myData=*/true);
    ASSERT_TRUE(gm.avatarMy);
    EXPECT_EQ(gm.avatarMy->name, c.expectedAvatar);
    EXPECT_EQ(gm.nameMy, "Ana");
    EXPECT_EQ(log.texts(), std::vector<std::string>{"MY DATA LOADED"});
  }

  // A record without a name gives the "Error" name; somebody else's record leaves the profile alone.
  gm.myPlayerData = MyPlayerData(Values{{"AvatarIndex", "1"}}, true);
  EXPECT_EQ(gm.nameMy, "Error");
  EXPECT_EQ(gm.avatarMy->name, "avatar_1");
  MyPlayerData other(Values{{"AvatarIndex", "2"}, {"PlayerName", "Bo"}});
  EXPECT_EQ(gm.nameMy, "Error");
  EXPECT_EQ(gm.avatarMy->name, "avatar_1");
}

struct RecordingWriter : UserDataWriter {
  void UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes) override {
    writes.push_back({&record, changes});
    for (auto& [k, v] : changes) record.replaceLoadedValue(k, v);
  }
  struct Write {
    MyPlayerData* record;
    std::map<std::string, std::string> changes;
  };
  std::vector<Write> writes;
};

TEST_F(MyPlayerDataTest, LastFortuneTimeIsStoredWhenMissing) {
  auto writer = std::make_shared<RecordingWriter>();
  app.provide<UserDataWriter>(writer);
  app.clock().setWallTicks(638400000000000000LL);

  // Stored: returned as it is, nothing written.
  MyPlayerData stored(Values{{"FortuneWheelLastFreeTime", "638000000000000000"}});
  EXPECT_EQ(stored.GetLastFortuneTime(), "638000000000000000");
  EXPECT_TRUE(writer->writes.empty());

  // Missing: the current local time, written through the device's writer.
  MyPlayerData fresh(Values{{"Coins", "5000"}});
  EXPECT_EQ(fresh.GetLastFortuneTime(), "638400000000000000");
  ASSERT_EQ(writer->writes.size(), 1u);
  EXPECT_EQ(writer->writes[0].record, &fresh);
  EXPECT_EQ(writer->writes[0].changes,
            (std::map<std::string, std::string>{{"FortuneWheelLastFreeTime", "638400000000000000"}}));

  // The loaded copy lacks the key, so a later call gives the then current time again.
  app.tick(1.0);
  EXPECT_EQ(fresh.GetLastFortuneTime(), std::to_string(638400000000000000LL + 10000000LL));
  EXPECT_EQ(writer->writes.size(), 2u);

  // Before any record is loaded the write still goes out.
  MyPlayerData none;
  EXPECT_EQ(none.GetLastFortuneTime(), std::to_string(app.clock().wallTicks()));
  EXPECT_EQ(writer->writes.size(), 3u);
}

TEST_F(MyPlayerDataTest, LastFortuneTimeWithoutAWriterIsLoggedAsNotSaved) {
  app.clock().setWallTicks(5);
  MyPlayerData fresh(Values{});
  EXPECT_EQ(fresh.GetLastFortuneTime(), "5");
  EXPECT_TRUE(log.contains("No record writer on this device: FortuneWheelLastFreeTime not saved"));
}

}  // namespace
}  // namespace td
