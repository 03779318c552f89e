// Offline play from the main menu: a table of the list starts a match against bots on this device at once,
// without any room.
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "mm_devices.h"

namespace td::mmtest {
namespace {

TEST(OfflinePlay, TableStartsAMatchAgainstBotsWithoutARoom) {
  Devices devices(1);
  Device& d = devices[0];
  ASSERT_TRUE(d.tap("MenuCanvas/PlayOfflineButton"));
  ASSERT_TRUE(d.tap("TablesCanvas/ModeToggles/Master"));
  ASSERT_TRUE(d.tap("TablesCanvas/Table4_2000"));
  devices.tick();
  EXPECT_EQ(d.app->scenes().activeScene(), "GameScene");
  GameManager& gm = d.gm();
  EXPECT_TRUE(gm.offlineMode);
  EXPECT_TRUE(gm.roomOwner);
  EXPECT_TRUE(gm.gameSceneStarted);
  EXPECT_EQ(gm.type, MyGameType::FourPlayer);
  EXPECT_EQ(gm.mode, MyGameMode::Master);
  EXPECT_EQ(gm.requiredPlayers, 4);
  EXPECT_EQ(gm.payoutCoins, 2000);
  EXPECT_EQ(gm.opponentsIDs, (std::vector<std::string>{"_BOT0", "_BOT1", "_BOT2"}));
  for (auto& name : gm.opponentsNames) EXPECT_EQ(name.rfind("Guest", 0), 0u) << name;
  for (auto& avatar : gm.opponentsAvatars) {
    ASSERT_NE(avatar, nullptr);
    EXPECT_NE(avatar->name, "avatar_7");  // never the last avatar
  }
  EXPECT_EQ(gm.botDiceValues.size(), 100u);
  EXPECT_EQ(gm.botDelays.size(), 100u);
  EXPECT_GE(gm.firstPlayerInGame, 0);
  EXPECT_LT(gm.firstPlayerInGame, 4);
  EXPECT_FALSE(d.room().inRoom());
  EXPECT_TRUE(devices.services().roomHub().roomCount() == 0);
  // A second tap (or any start) does not load the match again.
  devices.run(1);
  EXPECT_EQ(d.app->scenes().loadCount(), 2);
}

TEST(OfflinePlay, TwoSeatsAndTheCoinsCheck) {
  Devices devices(1, 1500);
  Device& d = devices[0];
  ASSERT_TRUE(d.tap("MenuCanvas/PlayOfflineButton"));
  ASSERT_TRUE(d.tap("TablesCanvas/Table2_2000"));  // 2000 > 1500 coins
  devices.tick();
  EXPECT_TRUE(d.shown("NotEnoughCoinsDialog"));
  EXPECT_EQ(d.app->scenes().activeScene(), "MenuScene");
  ASSERT_TRUE(d.tap("TablesCanvas/Table2_500"));
  devices.tick();
  EXPECT_EQ(d.app->scenes().activeScene(), "GameScene");
  EXPECT_EQ(d.gm().type, MyGameType::TwoPlayer);
  EXPECT_EQ(d.gm().requiredPlayers, 2);
  EXPECT_EQ(d.gm().opponentsIDs, (std::vector<std::string>{"_BOT0", "", ""}));
  EXPECT_LT(d.gm().firstPlayerInGame, 2);
}

}  // namespace
}  // namespace td::mmtest
