// Public tables on several devices: who meets whom, waiting for humans, bots taking the empty seats, the
// start of the match on every device, and what a room that was left must no longer do.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/game_manager.h"
#include "match/match_events.h"
#include "mm_devices.h"
#include "online/control_avatars.h"

namespace td::mmtest {
namespace {

std::string roomName(Device& d) {
  const RoomSnapshot* r = d.room().room();
  return r ? r->name : std::string();
}

bool isBot(const std::string& id) { return id.rfind("_BOT", 0) == 0; }

TEST(PublicTables, SameChoiceMeetsAndADifferentStakeOrModeNever) {
  Devices devices(5);
  // 0 and 1: Classic, four seats, 500. 2: same but stake 2000. 3: Master. 4: two seats.
  devices.chooseTable(0, 1, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
  devices.chooseTable(1, 1, 0, 0);
  devices.chooseTable(2, 1, 0, 1);
  devices.chooseTable(3, 1, 1, 0);
  devices.chooseTable(4, 0, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] {
    for (size_t i = 0; i < devices.size(); ++i)
      if (!devices[i].room().inRoom()) return false;
    return true;
  }));
  EXPECT_EQ(roomName(devices[1]), roomName(devices[0]));
  for (size_t i : {2u, 3u, 4u}) {
    EXPECT_NE(roomName(devices[i]), roomName(devices[0])) << "device " << i;
    EXPECT_EQ(devices[i].room().playerList().size(), 1u) << "device " << i;
  }
  EXPECT_EQ(devices[0].room().room()->customProperties.at("m"), PropertyValue(std::string("ClassicFourPlayer500")));
  EXPECT_EQ(devices[2].room().room()->customProperties.at("m"), PropertyValue(std::string("ClassicFourPlayer2000")));
  EXPECT_EQ(devices[3].room().room()->customProperties.at("m"), PropertyValue(std::string("MasterFourPlayer500")));
  EXPECT_EQ(devices[4].room().room()->customProperties.at("m"), PropertyValue(std::string("ClassicTwoPlayer500")));
  // The creator is the room's owner; the one who found the room is not.
  EXPECT_TRUE(devices[0].session->matchmaker().roomOwner);
  EXPECT_FALSE(devices[1].session->matchmaker().roomOwner);
  // Each sees the other in its first slot, by name, once the record arrived.
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].gm().currentPlayersCount == 2 && devices[1].gm().currentPlayersCount == 2; }));
  EXPECT_EQ(devices[0].gm().opponentsIDs[0], devices[1].playerId);
  EXPECT_EQ(devices[0].gm().opponentsNames[0], "Player1");
  EXPECT_EQ(devices[1].gm().opponentsIDs[0], devices[0].playerId);
  EXPECT_EQ(devices[1].gm().opponentsNames[0], "Player0");
  EXPECT_TRUE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/Opponent0/Avatar"));
  // The joiner hides the matchmaking screen's back button; the creator keeps it.
  EXPECT_FALSE(devices[1].shown("MatchPlayers/MatchPlayersCanvas/BackButton"));
  EXPECT_TRUE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/BackButton"));
}

// Nobody joins a four-seat room: after the wait the room closes, bots arrive in slots 0, 1 and 2 one after
// the other, and the match loads 3 s after the last one.
TEST(PublicTables, LonelyFourSeatRoomFillsWithBotsAndLoadsThreeSecondsAfterTheLast) {
  Devices devices(1);
  Device& d = devices[0];
  devices.chooseTable(0, 1, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return d.room().inRoom(); }));
  const double entered = d.now();
  EXPECT_TRUE(d.log->contains("START INVOKE"));
  const RoomSnapshot* r = d.room().room();
  const int64_t fp = std::get<int64_t>(r->customProperties.at("fp"));
  EXPECT_GE(fp, 0);
  EXPECT_LE(fp, 3);
  EXPECT_EQ(d.gm().firstPlayerInGame, fp);
  EXPECT_EQ(d.gm().botDiceValues.size(), 100u);

  double botAt[3] = {-1, -1, -1};
  double closedAt = -1, loadedAt = -1;
  ASSERT_TRUE(devices.runUntil(
      [&] {
        for (int i = 0; i < 3; ++i)
          if (botAt[i] < 0 && isBot(d.gm().opponentsIDs[i])) botAt[i] = d.now();
        if (closedAt < 0 && d.room().room() && !d.room().room()->isOpen) closedAt = d.now();
        if (loadedAt < 0 && inMatch(d)) loadedAt = d.now();
        return loadedAt >= 0;
      },
      30));
  const double frame = 2 * kFrame;
  EXPECT_NEAR(closedAt - entered, 5.0, frame);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.gm().opponentsIDs[i], "_BOT" + std::to_string(i));
    EXPECT_EQ(d.gm().opponentsNames[i].rfind("Guest", 0), 0u);
    // Slot i arrives i + [0, 0.9] s after the bots were sent for, which is 3 s after closing.
    EXPECT_GE(botAt[i] - closedAt, 3.0 + i - frame) << "slot " << i;
    EXPECT_LE(botAt[i] - closedAt, 3.0 + i + 0.9 + frame) << "slot " << i;
  }
  EXPECT_NEAR(loadedAt - botAt[2], 3.0, frame);
  EXPECT_EQ(d.gm().currentPlayersCount, 4);
  EXPECT_TRUE(d.gm().gameSceneStarted);
  EXPECT_EQ(d.app->scenes().loadCount(), 2);  // the menu, then the match once
  EXPECT_TRUE(d.log->contains("Close room - add bots"));
}

// A two-seat table needs one opponent: only slot 0 ever gets a bot.
TEST(PublicTables, TwoSeatRoomUsesSlotZeroOnly) {
  Devices devices(1);
  Device& d = devices[0];
  devices.chooseTable(0, 0, 2, 3);
  ASSERT_TRUE(devices.runUntil([&] { return inMatch(d); }, 30));
  EXPECT_EQ(d.gm().requiredPlayers, 2);
  EXPECT_EQ(d.gm().mode, MyGameMode::Quick);
  EXPECT_EQ(d.gm().payoutCoins, 50000);
  EXPECT_EQ(d.gm().opponentsIDs[0], "_BOT0");
  EXPECT_EQ(d.gm().opponentsIDs[1], "");
  EXPECT_EQ(d.gm().opponentsIDs[2], "");
  // The screen showed one place only.
  EXPECT_EQ(d.log->count("Name: " + d.gm().opponentsNames[0]), 1);
}

// A human arriving while the master waits cancels the bot timer; once shown the timer is armed again, so the
// bots come only a full wait after that arrival, and a table that fills with humans gets none at all.
TEST(PublicTables, HumanJoiningCancelsThePendingBotStart) {
  {
    // With 0.3 s each way the joiner's record arrives well after the first deadline: only the cancel at
    // its arrival keeps the bots away until then.
    Devices devices(2, 100000, LinkSimulation{0.3, 0, 9});
    devices.chooseTable(0, 1, 0, 0);
    ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
    const double entered = devices[0].now();
    devices.run(4.0);  // the timer would fire at 5 s
    devices.chooseTable(1, 1, 0, 0);
    ASSERT_TRUE(devices.runUntil([&] { return devices[0].log->containsPrefix("New player joined"); }));
    EXPECT_LT(devices[0].now() - entered, 5.0);
    ASSERT_TRUE(devices.runUntil([&] { return devices[0].gm().currentPlayersCount == 2; }));
    const double shown = devices[0].now();
    EXPECT_GT(shown - entered, 5.0);
    // Past the first deadline: no room closed, no bots.
    EXPECT_FALSE(devices[0].log->contains("Close room - add bots"));
    EXPECT_TRUE(devices[0].room().room()->isOpen);
    // The second wait runs from the moment the joiner was shown.
    double closedAt = -1;
    ASSERT_TRUE(devices.runUntil([&] {
      if (!devices[0].room().room()->isOpen) closedAt = devices[0].now();
      return closedAt >= 0;
    }));
    // The close travels to the service and back before this device's copy shows it.
    EXPECT_GE(closedAt - shown, 5.0);
    EXPECT_LE(closedAt - shown, 5.0 + 0.6 + 2 * kFrame);
    // Both devices add bots for slots 1 and 2 (slot 0 holds the other human) and both load the match.
    ASSERT_TRUE(devices.runUntil([&] { return inMatch(devices[0]) && inMatch(devices[1]); }, 20));
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_FALSE(isBot(devices[i].gm().opponentsIDs[0])) << i;
      EXPECT_EQ(devices[i].gm().opponentsIDs[1], "_BOT1") << i;
      EXPECT_EQ(devices[i].gm().opponentsIDs[2], "_BOT2") << i;
    }
    EXPECT_TRUE(devices[1].log->contains("Received event: 173 Sender ID: 1"));
    EXPECT_TRUE(devices[1].log->contains("Received event: 174 Sender ID: 1"));
  }
  {
    // Two seats, filled by a human within the wait: no bot, the match in about 3 s.
    Devices devices(2);
    devices.chooseTable(0, 0, 0, 0);
    ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
    devices.run(2.0);
    devices.chooseTable(1, 0, 0, 0);
    ASSERT_TRUE(devices.runUntil([&] { return inMatch(devices[0]) && inMatch(devices[1]); }, 10));
    EXPECT_EQ(devices[0].gm().opponentsIDs[0], devices[1].playerId);
    EXPECT_EQ(devices[1].gm().opponentsIDs[0], devices[0].playerId);
    for (size_t i = 0; i < 2; ++i) EXPECT_FALSE(devices[i].log->contains("Close room - add bots")) << i;
    // The full room was closed and hidden for everyone else.
    EXPECT_FALSE(devices[0].room().room()->isOpen);
    EXPECT_FALSE(devices[0].room().room()->isVisible);
  }
}

// Events 171 and 174 that arrive after the match was asked for do not load it again.
TEST(PublicTables, StartEventsAfterTheLoadDoNotLoadTwice) {
  Devices devices(2);
  devices.chooseTable(0, 0, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
  devices.chooseTable(1, 0, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return inMatch(devices[0]) && inMatch(devices[1]); }, 10));
  const int loads = devices[1].app->scenes().loadCount();
  // The master sends both start events again, and the joiner's own start path runs once more.
  devices[0].act([&] {
    devices[0].room().raiseEvent(match::kStartPublicMatch, std::monostate{});
    devices[0].room().raiseEvent(match::kStartPrivateMatch, std::monostate{});
  });
  devices[1].act([&] { devices[1].session->matchmaker().LoadGameScene(); });
  devices.run(1.0);
  EXPECT_EQ(devices[1].log->count("Received event: 174 Sender ID: 1"), 2);
  EXPECT_EQ(devices[1].log->count("Received event: 171 Sender ID: 1"), 1);
  EXPECT_EQ(devices[1].app->scenes().loadCount(), loads);
  EXPECT_EQ(devices[0].app->scenes().loadCount(), loads);
}

// Start and bot events name their sender; a player who is not the room's master cannot start a public
// table or make the others add bots.
TEST(PublicTables, StartAndBotEventsOnlyFromTheMaster) {
  Devices devices(3);
  devices.chooseTable(0, 1, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
  devices.chooseTable(1, 1, 0, 0);
  devices.chooseTable(2, 1, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].gm().currentPlayersCount == 3; }));
  devices[2].act([&] {
    devices[2].room().raiseEvent(match::kBotsAdded, std::monostate{});
    devices[2].room().raiseEvent(match::kStartPublicMatch, std::monostate{});
  });
  devices.run(0.5);
  for (size_t i : {0u, 1u}) {
    EXPECT_FALSE(inMatch(devices[i])) << i;
    EXPECT_FALSE(devices[i].log->contains("Close room - add bots")) << i;
    EXPECT_TRUE(devices[i].log->containsPrefix("Event 174 from actor 3")) << i;
  }
}

// The master leaves in the 3 s between the full table and the start: nothing loads on its side, and the
// other player becomes master, waits, fills the seat with a bot and starts by itself.
TEST(PublicTables, NewMasterTakesOverTheBotStart) {
  Devices devices(2);
  devices.chooseTable(0, 0, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
  devices.chooseTable(1, 0, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].gm().currentPlayersCount == 2; }, 5));
  EXPECT_TRUE(devices[0].session->IsInvoking("startGameScene"));
  devices[0].act([&] { devices[0].room().leaveRoom(); });
  ASSERT_TRUE(devices.runUntil([&] { return devices[1].log->contains("Im new master client"); }, 5));
  EXPECT_TRUE(devices[1].room().isMasterClient());
  ASSERT_TRUE(devices.runUntil([&] { return devices[1].gm().opponentsIDs[0] == "_BOT0"; }, 20));
  ASSERT_TRUE(devices.runUntil([&] { return inMatch(devices[1]); }, 5));
  EXPECT_FALSE(inMatch(devices[0]));
  EXPECT_FALSE(devices[0].gm().gameSceneStarted);
}

// Leaving a room ends everything of it: a bot timer, bots on their way or a start armed before leaving
// never fire afterwards.
TEST(PublicTables, LeftRoomFiresNothingLater) {
  Devices devices(1);
  Device& d = devices[0];
  devices.chooseTable(0, 1, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return d.log->contains("Close room - add bots"); }, 10));
  // The bots are 3 s away; leave now.
  devices[0].act([&] { d.room().leaveRoom(); });
  devices.run(10.0);
  EXPECT_TRUE(d.log->contains("OnLeftRoom called"));
  EXPECT_FALSE(d.log->contains("Add Bots with delay"));
  for (auto& id : d.gm().opponentsIDs) EXPECT_EQ(id, "");
  EXPECT_FALSE(inMatch(d));
  EXPECT_FALSE(d.gm().gameSceneStarted);
}

// Cancelling a public search from the screen: alone, the device leaves after 3 s; with an opponent
// present it stays.
TEST(PublicTables, CancelOnlyWhileAlone) {
  Devices devices(2);
  devices.chooseTable(0, 1, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
  ASSERT_TRUE(devices[0].tap("MatchPlayers/MatchPlayersCanvas/BackButton"));
  EXPECT_FALSE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/BackButton"));
  devices.run(2.9);
  EXPECT_TRUE(devices[0].room().inRoom());
  devices.run(0.2);
  EXPECT_TRUE(devices[0].log->contains("Length: 0"));
  ASSERT_TRUE(devices.runUntil([&] { return !devices[0].room().inRoom(); }, 1));
  EXPECT_FALSE(devices[0].shown("MatchPlayers/MatchPlayersCanvas"));
  devices.run(10);
  EXPECT_FALSE(inMatch(devices[0]));

  // Now with company.
  devices.chooseTable(0, 1, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
  devices.chooseTable(1, 1, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].gm().currentPlayersCount == 2; }));
  ASSERT_TRUE(devices[0].tap("MatchPlayers/MatchPlayersCanvas/BackButton"));
  devices.run(3.5);
  EXPECT_TRUE(devices[0].log->contains("Length: 1"));
  EXPECT_TRUE(devices[0].room().inRoom());
  EXPECT_TRUE(devices[0].shown("MatchPlayers/MatchPlayersCanvas"));
}

// A room whose bot plan is not well formed is entered, but its plan is refused whole: every device of the
// room then has the same (empty) plan instead of one left from an earlier match.
TEST(PublicTables, MalformedBotPlanIsRefused) {
  Devices devices(2);
  devices[0].act([&] {
    devices[0].gm().botDiceValues = {6, 6, 6};
    RoomOptions o;
    o.maxPlayers = 4;
    o.lobbyProperties = {"m", "v"};
    o.customProperties = {{"m", std::string("ClassicFourPlayer500")}, {"bt", std::string("1,2,9;2.0,2.0,2.0")}, {"fp", int64_t{7}}};
    devices[0].room().createRoom(std::nullopt, o);
  });
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
  devices[1].act([&] { devices[1].gm().botDiceValues = {6, 6, 6}; });
  devices.chooseTable(1, 1, 0, 0);
  ASSERT_TRUE(devices.runUntil([&] { return devices[1].room().inRoom(); }));
  EXPECT_EQ(roomName(devices[1]), roomName(devices[0]));
  EXPECT_TRUE(devices[1].log->containsPrefix("Room bot plan refused"));
  EXPECT_TRUE(devices[1].gm().botDiceValues.empty());
  EXPECT_TRUE(devices[1].log->containsPrefix("Room property \"fp\""));
  EXPECT_EQ(devices[1].gm().firstPlayerInGame, 0);
}

}  // namespace
}  // namespace td::mmtest
