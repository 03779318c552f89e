// Private rooms on several devices: creating one under a code, joining it by typing the code, its start
// without bots, and what happens when its creator goes.
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "mm_devices.h"
#include "online/private_room_code.h"
#include "platform/engine/widgets.h"

namespace td::mmtest {
namespace {

// Gives an empty string when the text object is missing, so a comparison with a code fails as an
// ordinary expectation instead of reading through a null pointer.
std::string shownCode(Device& d) {
  SceneObject* o = d.at("MatchPlayers/MatchPlayersCanvas/RoomID/RoomIDText");
  return o ? o->GetComponent<Text>()->text : std::string();
}

// Device 0 creates a private room (Master, stake index 1 = 2000); returns its code.
std::string createPrivateRoom(Devices& devices) {
  // The tap goes through the menu, so the creator's own coins check applies; the default record of
  // 100000 coins covers the stake.
  devices.chooseTable(0, 2, 1, 1);
  EXPECT_TRUE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/RoomID"));
  // This must be read before the clock runs on: the placeholder stands only until the room is
  // entered and its code is known.
  EXPECT_EQ(shownCode(devices[0]), "Fetching...");
  // EXPECT is used because an ASSERT needs a function returning void. If the wait runs out, the
  // test goes on with whatever code the manager holds and fails further down.
  EXPECT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
  return devices[0].gm().privateRoomID;
}

// Three players in a four-seat room leave one seat empty on purpose: a full room starts by itself,
// which would hide what the button does.
TEST(PrivateRooms, JoinedByCodeAndStartedByTheButtonWithoutBots) {
  Devices devices(3);
  const std::string code = createPrivateRoom(devices);
  EXPECT_TRUE(online::isPrivateRoomCode(code)) << code;
  EXPECT_EQ(shownCode(devices[0]), code);
  // The room's name is the code itself, which is how a joiner who types it finds the room.
  EXPECT_EQ(devices[0].room().room()->name, code);
  EXPECT_TRUE(devices[0].log->contains("Private room name: " + code));
  EXPECT_TRUE(devices[0].log->contains("Joined and created"));
  EXPECT_TRUE(devices[0].log->contains("Timeout infinity"));
  EXPECT_DOUBLE_EQ(devices[0].room().backgroundTimeout(), 300.0);
  EXPECT_TRUE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/CancelButton"));
  // Looks the button up at each call, because its state follows the number of players: unusable
  // while the creator is alone, usable once others are in.
  auto startUsable = [&] {
    return devices[0].at("MatchPlayers/MatchPlayersCanvas/StartButtonPrivate")->GetComponent<Button>()->interactable;
  };
  EXPECT_FALSE(startUsable());

  for (size_t i : {1u, 2u}) {
    // Puts a different mode in place first, so that Master below can only have come from the room
    // that was found and not from a value already there.
    devices[i].act([&] { devices[i].gm().mode = MyGameMode::Classic; });
    ASSERT_TRUE(devices[i].joinByCode(code));
    EXPECT_TRUE(devices[i].log->contains("JESTEM RT")) << i;
    EXPECT_TRUE(devices[i].log->contains("Joined by id!")) << i;
    // Stake, mode and type are checked ahead of the wait for the room.
    EXPECT_EQ(devices[i].gm().payoutCoins, 2000) << i;
    EXPECT_EQ(devices[i].gm().mode, MyGameMode::Master) << i;
    EXPECT_EQ(devices[i].gm().type, MyGameType::Private) << i;
    EXPECT_FALSE(devices[i].shown("EnterPrivateCodeDialog")) << i;
    // A joiner shows no code and no invite buttons.
    EXPECT_FALSE(devices[i].shown("MatchPlayers/MatchPlayersCanvas/RoomID")) << i;
    ASSERT_TRUE(devices.runUntil([&] { return devices[i].room().inRoom(); })) << i;
  }
  // The count includes the device's own player, so 3 means itself and two others. The creator and
  // the last joiner are both waited for, as each learns of the others by itself.
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].gm().currentPlayersCount == 3 && devices[2].gm().currentPlayersCount == 3; }));
  EXPECT_TRUE(startUsable());
  // The seats filled by humans lost their invite buttons; the empty one keeps it.
  EXPECT_FALSE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/Opponent0/InviteButton"));
  EXPECT_FALSE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/Opponent1/InviteButton"));
  EXPECT_TRUE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/Opponent2/InviteButton"));

  // Nobody is added while the room waits, however long.
  devices.run(12);
  // On a public table the last bot would be seated by 10.9 s at the latest: 5 s of waiting, 3 s
  // after closing, then up to 2.9 s for slot 2. Twelve seconds therefore outlast the whole bot
  // sequence, and the log line shows that its timer was never armed.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(devices[i].log->contains("START INVOKE")) << i;
    EXPECT_FALSE(inMatch(devices[i])) << i;
  }
  ASSERT_TRUE(devices[0].tap("MatchPlayers/MatchPlayersCanvas/StartButtonPrivate"));
  // The start comes 3 s after the tap. At 2.9 s nothing may have loaded, and the wait of 1 s below
  // leaves room for the event to reach the joiners.
  devices.run(2.9);
  EXPECT_FALSE(inMatch(devices[0]));
  ASSERT_TRUE(devices.runUntil([&] { return inMatch(devices[0]) && inMatch(devices[1]) && inMatch(devices[2]); }, 1));
  for (size_t i = 0; i < 3; ++i) {
    // The empty seat holds an empty id, which passes too; only a bot's id fails. The load count of
    // 2 is the menu and then the match, once.
    for (auto& id : devices[i].gm().opponentsIDs) EXPECT_EQ(id.find("_BOT"), std::string::npos) << i;
    EXPECT_EQ(devices[i].app->scenes().loadCount(), 2) << i;
  }
  // 171 is the start event of a private match, sent here by the creator as actor 1.
  EXPECT_TRUE(devices[1].log->contains("Received event: 171 Sender ID: 1"));
}

TEST(PrivateRooms, FullRoomStartsByItself) {
  Devices devices(4);
  const std::string code = createPrivateRoom(devices);
  for (size_t i : {1u, 2u, 3u}) ASSERT_TRUE(devices[i].joinByCode(code));
  // The moment is taken when the creator counts the fourth player, since the 3 s run from there
  // without any tap.
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].gm().currentPlayersCount == 4; }));
  const double full = devices[0].now();
  ASSERT_TRUE(devices.runUntil([&] {
    // Time stops only when the slowest device shows the match, so the three frames of tolerance
    // also cover the event's way to the joiners.
    for (size_t i = 0; i < 4; ++i)
      if (!inMatch(devices[i])) return false;
    return true;
  }, 5));
  EXPECT_NEAR(devices[0].now() - full, 3.0, 3 * kFrame);
}

TEST(PrivateRooms, CreatorLeavingSendsTheOthersToTheFailureWindow) {
  Devices devices(3);
  const std::string code = createPrivateRoom(devices);
  ASSERT_TRUE(devices[1].joinByCode(code));
  ASSERT_TRUE(devices[2].joinByCode(code));
  // Both joiners must know their opponents first; otherwise the check for cleared ids below would
  // pass on slots that were never filled.
  ASSERT_TRUE(devices.runUntil([&] { return devices[1].gm().currentPlayersCount == 3 && devices[2].gm().currentPlayersCount == 3; }));
  ASSERT_TRUE(devices[0].tap("MatchPlayers/MatchPlayersCanvas/CancelButton"));
  // The joiners leave as well. On a public table the next player would take over as master, but a
  // private room does not outlive its creator.
  ASSERT_TRUE(devices.runUntil([&] {
    return devices[1].log->contains("OnLeftRoom called") && devices[2].log->contains("OnLeftRoom called");
  }, 5));
  for (size_t i : {1u, 2u}) {
    EXPECT_TRUE(devices[i].shown("MatchPlayers/MatchPlayersCanvas/FailedToJoinRoomWindow")) << i;
    EXPECT_FALSE(devices[i].room().inRoom()) << i;
    for (auto& id : devices[i].gm().opponentsIDs) EXPECT_EQ(id, "") << i;
  }
  EXPECT_FALSE(devices[0].shown("MatchPlayers/MatchPlayersCanvas"));
  // Ten seconds are enough for a start or a bot timer left over from the room to show itself.
  devices.run(10);
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(inMatch(devices[i])) << i;
  // The window's button closes it with the screen.
  ASSERT_TRUE(devices[1].tap("MatchPlayers/MatchPlayersCanvas/FailedToJoinRoomWindow/OkButton"));
  EXPECT_FALSE(devices[1].shown("MatchPlayers/MatchPlayersCanvas"));
}

TEST(PrivateRooms, JoinerLeavingBringsBackTheInviteButton) {
  Devices devices(2);
  const std::string code = createPrivateRoom(devices);
  ASSERT_TRUE(devices[1].joinByCode(code));
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].gm().currentPlayersCount == 2; }));
  // Checked while the joiner is present, so that the button seen later has really come back.
  EXPECT_FALSE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/Opponent0/InviteButton"));
  // Leaves through the room service, without touching the joiner's own screen.
  devices[1].act([&] { devices[1].room().leaveRoom(); });
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].gm().currentPlayersCount == 1; }));
  EXPECT_TRUE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/Opponent0/InviteButton"));
  EXPECT_FALSE(devices[0].shown("MatchPlayers/MatchPlayersCanvas/Opponent0/Avatar"));
  // With the creator alone again the start is locked, though the room itself stays open for
  // another joiner.
  EXPECT_FALSE(devices[0].at("MatchPlayers/MatchPlayersCanvas/StartButtonPrivate")->GetComponent<Button>()->interactable);
  EXPECT_TRUE(devices[0].room().inRoom());
}

TEST(PrivateRooms, StakeAboveTheCoinsIsRefused) {
  Devices devices(2, 1000);  // everyone holds 1000 coins
  // The creator's own check: index 1 is 2000 coins.
  devices.chooseTable(0, 2, 0, 1);
  EXPECT_TRUE(devices[0].shown("NotEnoughCoinsDialog"));
  EXPECT_FALSE(devices[0].room().inRoom());
  // A room made elsewhere with a stake of 2000: found by its code, refused for the coins.
  devices[0].act([&] { devices[0].session->matchmaker().CreatePrivateRoom(); });
  // The coins check sits in front of the matchmaker, so this direct call makes the room although
  // its creator holds only 1000 coins. The helper above cannot be used here, as it goes through
  // the menu.
  ASSERT_TRUE(devices.runUntil([&] { return devices[0].room().inRoom(); }));
  const std::string code = devices[0].room().room()->name;
  // The call succeeds even though the join is then refused: its result does not say that the room
  // was entered.
  ASSERT_TRUE(devices[1].joinByCode(code));
  devices.run(1);
  EXPECT_TRUE(devices[1].shown("NotEnoughCoinsDialog"));
  EXPECT_FALSE(devices[1].room().inRoom());
  EXPECT_FALSE(devices[1].shown("MatchPlayers/MatchPlayersCanvas"));
}

}  // namespace
}  // namespace td::mmtest
