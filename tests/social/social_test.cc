// The social side of the game on several devices: friends' presence, a challenge into a private room,
// refused and switched-off invitations, the coins leaderboard, a friend request sent in a match, and the
// reward of a social share.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "core/player_object.h"
#include "core/static_strings.h"
#include "match/auto_player.h"
#include "match/game_gui_controller.h"
#include "menu/friends_menu.h"
#include "menu/in_match_add_friend.h"
#include "platform/engine/platform_services.h"
#include "platform/services/backend_service.h"
#include "online/private_room_code.h"
#include "platform/services/chat_service.h"
#include "platform/services/room_service.h"
#include "scenes/game_scene.h"
#include "social_devices.h"

namespace td::social_test {
namespace {

FriendsMenu& menuOf(Device& d) {
  FriendsMenu* m = d.gm().friendsMenu.get();
  EXPECT_NE(m, nullptr);
  return *m;
}

std::string rowText(SceneObject& row, const char* child) {
  SceneObject* o = row.Find(child);
  Text* t = o ? o->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

// The friend rows the player sees: "name status", in order.
std::vector<std::string> friendRows(Device& d) {
  std::vector<std::string> out;
  for (SceneObject* row : menuOf(d).rowsOnPage(false))
    if (row->activeInHierarchy()) out.push_back(rowText(*row, "FriendName") + " " + rowText(*row, "Status/Text"));
  return out;
}

// The leaderboard rows the player sees: "position name coins picture".
std::vector<std::string> leaderRows(Device& d) {
  std::vector<std::string> out;
  for (SceneObject* row : menuOf(d).rowsOnPage(true)) {
    if (!row->activeInHierarchy()) continue;
    Image* picture = row->Find("Avatar/FriendAvatar")->GetComponent<Image>();
    out.push_back(fmt::format("{} {} {} {}", rowText(*row, "Position"), rowText(*row, "FriendName"),
                              rowText(*row, "CoinsCount"), picture->sprite ? picture->sprite->name : "none"));
  }
  return out;
}

void name(Device& d, const std::string& playerName, int avatar, int coins) {
  d.writeRecord({{"PlayerName", playerName}, {"AvatarIndex", std::to_string(avatar)}, {"Coins", std::to_string(coins)}});
  d.act([&] { d.gm().nameMy = playerName; });
}

// A device signed in as `id` on `devices`, its record named `playerName` (with `avatar` and `coins`): most
// scenarios open with Ann (avatar 1) and Bob (avatar 3). Named references, not a structured binding of the
// two: the scenarios' lambdas capture them, which clang 14 cannot do with a binding.
Device& signedInAs(Devices& devices, const std::string& id, const std::string& playerName, int avatar, int coins) {
  Device& d = devices.add(id);
  name(d, playerName, avatar, coins);
  return d;
}

// The match scene runs with its seats set up.
bool inMatch(Device& d) {
  GameGUIController* gui = d.scene() == kGameSceneName ? findGameGui(*d.app) : nullptr;
  return gui && !gui->playerObjects.empty();
}

// `host` creates a private room through the menu (stake index 1: 2000); returns its code.
std::string createPrivateRoom(Devices& devices, Device& host) {
  EXPECT_TRUE(host.tap("MenuCanvas/PrivateRoomButton"));
  EXPECT_TRUE(host.tap("GameConfiguration/Panel/PlusButton"));
  EXPECT_TRUE(host.tap("GameConfiguration/Panel/PlayButton"));
  const std::string codePath = "MatchPlayers/MatchPlayersCanvas/RoomID/RoomIDText";
  EXPECT_TRUE(devices.runUntil([&] { return online::isPrivateRoomCode(host.text(codePath)); }));
  return host.text(codePath);
}

// `host`, waiting in its private room, invites `friendName` from the friends list the Invite button opens.
void challenge(Devices& devices, Device& host, const std::string& friendName) {
  ASSERT_TRUE(host.tap("MatchPlayers/MatchPlayersCanvas/Opponent0/InviteButton"));
  ASSERT_TRUE(devices.runUntil([&] { return friendRows(host).size() == 1 && host.shown("FriendsWindow"); }));
  EXPECT_EQ(rowText(*menuOf(host).rowsOnPage(false)[0], "FriendName"), friendName);
  SceneObject* row = menuOf(host).rowsOnPage(false)[0];
  ASSERT_TRUE(host.tap(row->path() + "/InviteFriendButton"));
  EXPECT_FALSE(host.shown("FriendsWindow"));  // the list closes on a challenge
}

// In this process and over the network server.
class SocialOverBothBindings : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Bindings, SocialOverBothBindings, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Network" : "InProcess"; });

TEST_P(SocialOverBothBindings, TwoFriendsSeeEachOtherComeOnlineAndGoOffline) {
  Devices devices(GetParam());
  Device& ann = devices.add("ann");
  Device* bob = &devices.add("bob");
  const std::filesystem::path bobFolder = bob->dataDir;
  name(ann, "Ann", 2, 5000);
  name(*bob, "Bob", 5, 5000);
  devices.befriend(ann, *bob);

  ASSERT_TRUE(ann.tap("MenuCanvas/FriendsButton"));
  ASSERT_TRUE(devices.runUntil([&] { return friendRows(ann) == std::vector<std::string>{"Bob Online"}; }))
      << ::testing::PrintToString(friendRows(ann));
  // The row's picture is the friend's avatar from its record.
  EXPECT_EQ(menuOf(ann).rowsOnPage(false)[0]->Find("Avatar/FriendAvatar")->GetComponent<Image>()->sprite->name,
            "avatar_5");
  ASSERT_TRUE(bob->tap("MenuCanvas/FriendsButton"));
  ASSERT_TRUE(devices.runUntil([&] { return friendRows(*bob) == std::vector<std::string>{"Ann Online"}; }));

  devices.remove(*bob);  // Bob closes the game
  EXPECT_TRUE(devices.runUntil([&] { return friendRows(ann) == std::vector<std::string>{"Bob Offline"}; }))
      << ::testing::PrintToString(friendRows(ann));

  bob = &devices.add("bob again", bobFolder);  // and starts it again: the same player
  EXPECT_TRUE(devices.runUntil([&] { return friendRows(ann) == std::vector<std::string>{"Bob Online"}; }))
      << ::testing::PrintToString(friendRows(ann));
  EXPECT_TRUE(ann.log->contains("Status change for: " + bob->playerId + " to: 2"));
}

TEST_P(SocialOverBothBindings, AnAcceptedChallengeBringsBothIntoOnePrivateRoomWhereTheyPlay) {
  Devices devices(GetParam());
  Device& ann = signedInAs(devices, "ann", "Ann", 1, 50000);
  Device& bob = signedInAs(devices, "bob", "Bob", 3, 50000);
  devices.befriend(ann, bob);

  const std::string code = createPrivateRoom(devices, ann);
  challenge(devices, ann, "Bob");
  EXPECT_TRUE(ann.log->contains("Send invitation to: " + bob.playerId));
  ASSERT_TRUE(devices.runUntil([&] { return bob.shown("InvitationWindow"); }));
  EXPECT_EQ(bob.text("InvitationWindow/Panel/Message"), "Ann invite you to private room.");
  EXPECT_EQ(bob.text("InvitationWindow/Panel/Stake/Text"), "2000");
  EXPECT_FALSE(bob.shown("InvitationWindow/Panel/OkButton"));

  ASSERT_TRUE(bob.tap("InvitationWindow/Panel/AcceptButton"));
  EXPECT_FALSE(bob.shown("InvitationWindow"));
  EXPECT_TRUE(bob.log->contains("Trying to join room: " + code));
  EXPECT_EQ(bob.gm().payoutCoins, 2000);
  ASSERT_TRUE(devices.runUntil([&] { return ann.gm().currentPlayersCount == 2; }));
  ASSERT_TRUE(ann.tap("MatchPlayers/MatchPlayersCanvas/StartButtonPrivate"));
  ASSERT_TRUE(devices.runUntil([&] { return inMatch(ann) && inMatch(bob); }, 30));
  for (Device* d : {&ann, &bob}) {
    GameGUIController* gui = findGameGui(*d->app);
    ASSERT_EQ(gui->playerObjects.size(), 2u);
    for (auto& seat : gui->playerObjects) EXPECT_FALSE(seat->isBot) << seat->id;
    d->act([&] { gui->gameObject().AddComponent<AutoPlayer>(7, 0.0f); });
  }
  // They play: turns pass between the two devices.
  EXPECT_TRUE(devices.runUntil([&] {
    return findGameGui(*ann.app)->turnsGiven() >= 6 && findGameGui(*bob.app)->turnsGiven() >= 6;
  }, 120));
}

// An invitation that is refused, or that arrives with invitations switched off, leaves the invited player
// where it was, with the stake it had.
TEST(Social, RefusedAndSwitchedOffInvitationsChangeNothing) {
  struct Case {
    const char* what;
    bool switchedOff;         // the invited player turned invitations off in the settings window
    bool dialogShown;
    const char* logLine;      // on the invited device; empty: none expected
  };
  const Case cases[] = {
      {"refused", false, true, ""},
      {"switched off", true, false, "Invitations OFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devices devices;
    Device& ann = signedInAs(devices, "ann", "Ann", 1, 50000);
    Device& bob = signedInAs(devices, "bob", "Bob", 3, 50000);
    devices.befriend(ann, bob);
    if (c.switchedOff) {
      ASSERT_TRUE(bob.tap("MenuCanvas/SettingsButton"));
      devices.run(0.5);  // the window opens
      ASSERT_TRUE(bob.tap("SettingsWindow/Panel/PrivateRoomRequests/Switch"));
      EXPECT_NE(bob.app->prefs().GetInt(StaticStrings::PrivateRoomKey, 0), 0);
      ASSERT_TRUE(bob.tap("SettingsWindow/Panel/CloseButton"));
      devices.run(0.5);
    }
    const int stakeBefore = bob.gm().payoutCoins;

    createPrivateRoom(devices, ann);
    challenge(devices, ann, "Bob");
    devices.run(1);
    EXPECT_EQ(bob.shown("InvitationWindow"), c.dialogShown);
    if (*c.logLine) {
      EXPECT_TRUE(bob.log->contains(c.logLine));
    }
    if (c.dialogShown) {
      ASSERT_TRUE(bob.tap("InvitationWindow/Panel/RejectButton"));
      EXPECT_FALSE(bob.shown("InvitationWindow"));
    }
    devices.run(2);
    EXPECT_FALSE(bob.app->get<RoomService>()->inRoom());
    EXPECT_EQ(bob.gm().payoutCoins, stakeBefore);
    EXPECT_EQ(ann.gm().currentPlayersCount, 1);
    EXPECT_FALSE(bob.log->contains("Trying to join room"));
  }
}

TEST(Social, AnInvitationFromOneselfOrWithoutTheMarkerOrMalformedIsDropped) {
  Devices devices;
  Device& ann = devices.add("ann");
  Device& bob = devices.add("bob");
  const std::string messages[] = {
      "Hello there",                                // no marker
      "INVITE_TO_PLAY_PRIVATE;Ann;2000",            // three fields
      "INVITE_TO_PLAY_PRIVATE;Ann;lots;12345678",   // the stake is no number
      "INVITE_TO_PLAY_PRIVATE;Ann;-5;12345678",     // nor a count of coins
      "INVITE_TO_PLAY_PRIVATE;Ann;99999999999;12345678",
  };
  for (const std::string& m : messages) ann.act([&] { ann.gm().chatClient->sendPrivateMessage(bob.playerId, m); });
  // Bob's own copy of a message it sends to Ann arrives on Bob too, from Bob: no dialog for it.
  bob.act([&] { bob.gm().chatClient->sendPrivateMessage(ann.playerId, "INVITE_TO_PLAY_PRIVATE;Bob;500;12345678"); });
  devices.run(1);
  EXPECT_FALSE(bob.shown("InvitationWindow"));
  EXPECT_TRUE(ann.shown("InvitationWindow"));  // the well-formed one, on its target
  int dropped = 0;
  for (const std::string& line : bob.log->texts()) dropped += line.rfind("Invitation dropped", 0) == 0;
  EXPECT_EQ(dropped, 4);
}

TEST_P(SocialOverBothBindings, TheLeaderboardListsThePlayersInCoinOrderWithNamesPicturesAndTheOwnRank) {
  Devices devices(GetParam());
  struct Player {
    const char* name;
    int avatar;
    int coins;
  };
  const Player players[] = {{"Cid", 4, 9000}, {"Ann", 1, 12000}, {"Dee", 7, 300}, {"A very long player name", 2, 7000}};
  std::vector<Device*> ds;
  for (const Player& p : players) {
    ds.push_back(&devices.add(p.name));
    name(*ds.back(), p.name, p.avatar, p.coins);
  }
  Device& cid = *ds[0];
  ASSERT_TRUE(cid.tap("MenuCanvas/LeaderboardsButton"));
  ASSERT_TRUE(devices.runUntil([&] { return leaderRows(cid).size() == 4; })) << ::testing::PrintToString(leaderRows(cid));
  // Names arrive in full (the shortening is for names present when the rows are made).
  EXPECT_EQ(leaderRows(cid), (std::vector<std::string>{"1. Ann 12000 avatar_1", "2. Cid 9000 avatar_4",
                                                        "3. A very long player name 7000 avatar_2",
                                                        "4. Dee 300 avatar_7"}));
  EXPECT_TRUE(cid.shown("LeaderboardsWindow"));
  EXPECT_EQ(cid.text("LeaderboardsWindow/Panel/MyRank/Position"), "2.");
  EXPECT_EQ(cid.text("LeaderboardsWindow/Panel/MyRank/Name"), "Cid");
  EXPECT_EQ(cid.text("LeaderboardsWindow/Panel/MyRank/Coins"), "9000");

  // The last player's own rank comes from both answers, and closing empties the list.
  Device& dee = *ds[2];
  ASSERT_TRUE(dee.tap("MenuCanvas/LeaderboardsButton"));
  ASSERT_TRUE(devices.runUntil([&] { return leaderRows(dee).size() == 4; }));
  EXPECT_EQ(dee.text("LeaderboardsWindow/Panel/MyRank/Position"), "4.");
  EXPECT_TRUE(dee.log->contains("MY: 300 Pos: 3"));
  ASSERT_TRUE(dee.tap("LeaderboardsWindow/Panel/CloseButton"));
  devices.run(0.1);
  EXPECT_TRUE(menuOf(dee).LeaderboardsObjects.empty());
  EXPECT_FALSE(dee.shown("LeaderboardsWindow"));
}

// Three players in a private room's match: one sends a friend request from another's information window;
// the dialog opens on that player only, and accepting makes them friends.
TEST_P(SocialOverBothBindings, AFriendRequestSentInAMatchArrivesAsTheDialogOnTheTargetOnly) {
  Devices devices(GetParam());
  Device& ann = devices.add("ann");
  Device& bob = devices.add("bob");
  Device& cid = devices.add("cid");
  for (auto [d, n] : {std::pair{&ann, "Ann"}, std::pair{&bob, "Bob"}, std::pair{&cid, "Cid"}}) name(*d, n, 2, 50000);
  const std::string code = createPrivateRoom(devices, ann);
  for (Device* d : {&bob, &cid}) {
    ASSERT_TRUE(d->joinByCode(code));
    ASSERT_TRUE(devices.runUntil([&] { return d->app->get<RoomService>()->inRoom(); }));
  }
  ASSERT_TRUE(devices.runUntil([&] { return ann.gm().currentPlayersCount == 3; }));
  ASSERT_TRUE(ann.tap("MatchPlayers/MatchPlayersCanvas/StartButtonPrivate"));
  ASSERT_TRUE(devices.runUntil([&] { return inMatch(ann) && inMatch(bob) && inMatch(cid); }, 30));
  devices.run(1);

  GameGUIController* gui = findGameGui(*ann.app);
  ann.act([&] { gui->ButtonClick(bob.playerId); });  // Ann taps Bob's panel
  ASSERT_TRUE(ann.shown("PlayerInfoWindow"));
  EXPECT_EQ(ann.text("PlayerInfoWindow/Panel/Name"), "Bob");
  // Bob's record as Ann's device read it when the match began (his games played may count this one yet).
  EXPECT_EQ(ann.text("PlayerInfoWindow/Panel/Stats/GamesWon/Value"), "0");
  EXPECT_EQ(ann.text("PlayerInfoWindow/Panel/Stats/WinRate/Value"), "0%");
  ASSERT_TRUE(ann.tap("PlayerInfoWindow/Panel/AddFriendButton"));
  ASSERT_TRUE(devices.runUntil([&] { return bob.shown("FriendRequestWindow"); }));
  EXPECT_TRUE(ann.shown("AddedFriendWindow"));
  EXPECT_TRUE(ann.log->contains("Added friend successfully"));
  EXPECT_EQ(bob.text("FriendRequestWindow/Panel/Message"), "Ann want to add you to Friends");
  devices.run(1);
  EXPECT_FALSE(cid.shown("FriendRequestWindow"));
  EXPECT_FALSE(ann.shown("FriendRequestWindow"));

  ASSERT_TRUE(bob.tap("FriendRequestWindow/Panel/AcceptButton"));
  ASSERT_TRUE(devices.runUntil([&] { return bob.shown("AddedFriendWindow"); }));
  EXPECT_TRUE(bob.log->contains("Added friend successfully"));
  for (auto [who, other] : {std::pair{&ann, &bob}, std::pair{&bob, &ann}}) {
    auto account = devices.services().store().findAccount(AccountKey::PlayerId, who->playerId);
    ASSERT_TRUE(account);
    auto friends = devices.services().store().friends(account->no);
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0].playerId, other->playerId);
  }
}

// A link shared on the social network pays its reward once: not for a cancelled or failed share, not for
// a second answer to the same share, and again for the next share.
TEST(Social, AShareOnTheSocialNetworkPaysItsRewardOnce) {
  Devices devices;
  Device& ann = devices.add("ann");
  name(ann, "Ann", 1, 1000);
  ann.act([&] { ann.app->prefs().SetString("LoggedType", "Facebook"); });
  ASSERT_TRUE(ann.tap("MenuCanvas/PlayOfflineButton"));
  ASSERT_TRUE(ann.tap("TablesCanvas/Table2_500"));
  ASSERT_TRUE(devices.runUntil([&] { return inMatch(ann); }, 30));
  GameGUIController* gui = findGameGui(*ann.app);
  devices.run(1);  // the stake is taken
  const int start = ann.gm().myPlayerData.GetCoins();

  struct Case {
    const char* what;
    ShareResult result;
    int answers;  // times the network answers this share
    int paid;     // coins added for it
  };
  const Case cases[] = {
      {"cancelled", {.cancelled = true}, 1, 0},
      {"failed", {.error = "network down"}, 1, 0},
      {"with a post id", {.postId = "post-1"}, 1, 0},
      {"answered twice", {}, 2, StaticStrings::rewardCoinsForShareViaSocial},
      {"the next share", {}, 1, StaticStrings::rewardCoinsForShareViaSocial},
  };
  int expected = start;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = ann.social->shares.size();
    ann.act([&] { gui->SocialShare(); });
    ann.act([&] { gui->SocialShare(); });  // a second tap while the first is under way sends nothing
    ASSERT_EQ(ann.social->shares.size(), before + 1);
    for (int i = 0; i < c.answers; ++i) ann.act([&] { ann.social->shares.back().answer(c.result); });
    devices.run(0.5);
    expected += c.paid;
    EXPECT_EQ(ann.gm().myPlayerData.GetCoins(), expected);
  }
  EXPECT_EQ(ann.log->count("ShareLink success!"), 2);
  EXPECT_EQ(ann.social->shares.front().title, StaticStrings::socialShareLinkTitle);
  // Signed in otherwise, a share does nothing.
  ann.act([&] { ann.app->prefs().SetString("LoggedType", "Guest"); });
  const size_t before = ann.social->shares.size();
  ann.act([&] { gui->SocialShare(); });
  EXPECT_EQ(ann.social->shares.size(), before);
}


// Accepting while waiting at a public table leaves that room first and joins the invitation's room once,
// when the room service is back at its master.
TEST(Social, AcceptingWhileWaitingInAnotherRoomLeavesItFirst) {
  Devices devices;
  Device& ann = signedInAs(devices, "ann", "Ann", 1, 50000);
  Device& bob = signedInAs(devices, "bob", "Bob", 3, 50000);
  devices.befriend(ann, bob);
  const std::string code = createPrivateRoom(devices, ann);
  ASSERT_TRUE(bob.tap("MenuCanvas/TwoPlayersButton"));
  ASSERT_TRUE(bob.tap("GameConfiguration/Panel/PlayButton"));
  ASSERT_TRUE(devices.runUntil([&] { return bob.app->get<RoomService>()->inRoom(); }));
  const std::string publicRoom = bob.app->get<RoomService>()->room()->name;
  challenge(devices, ann, "Bob");
  ASSERT_TRUE(devices.runUntil([&] { return bob.shown("InvitationWindow"); }));
  ASSERT_TRUE(bob.tap("InvitationWindow/Panel/AcceptButton"));
  ASSERT_TRUE(devices.runUntil([&] { return ann.gm().currentPlayersCount == 2; }));
  EXPECT_NE(publicRoom, code);
  EXPECT_EQ(bob.app->get<RoomService>()->room()->name, code);
  EXPECT_EQ(bob.log->count("Trying to join room: " + code), 1);
  EXPECT_EQ(bob.gm().type, MyGameType::Private);
  EXPECT_EQ(bob.gm().payoutCoins, 2000);
}

// A friend removed from the list is no longer followed: opening the list again unregisters the old ids
// before registering the new ones, so that player's presence stops arriving.
TEST(Social, ARemovedFriendsPresenceNoLongerArrives) {
  Devices devices;
  Device& ann = signedInAs(devices, "ann", "Ann", 1, 5000);
  Device& bob = signedInAs(devices, "bob", "Bob", 3, 5000);
  devices.befriend(ann, bob);
  ASSERT_TRUE(ann.tap("MenuCanvas/FriendsButton"));
  ASSERT_TRUE(devices.runUntil([&] { return friendRows(ann) == std::vector<std::string>{"Bob Online"}; }));
  ASSERT_TRUE(ann.tap("FriendsWindow/Panel/List/Friend0/DeleteFriend"));
  EXPECT_EQ(ann.text("RemoveFriendDialog/Panel/Message"), "Remove Bob from your friends?");
  ASSERT_TRUE(ann.tap("RemoveFriendDialog/Panel/ConfirmButton"));
  EXPECT_FALSE(ann.shown("RemoveFriendDialog"));
  ASSERT_TRUE(devices.runUntil([&] { return ann.log->contains("Removed friend successfully"); }));
  EXPECT_TRUE(friendRows(ann).empty());
  ASSERT_TRUE(ann.tap("FriendsWindow/Panel/CloseButton"));
  ASSERT_TRUE(ann.tap("MenuCanvas/FriendsButton"));
  ASSERT_TRUE(devices.runUntil([&] { return ann.shown("FriendsWindow/Panel/Notice"); }));
  EXPECT_EQ(ann.text("FriendsWindow/Panel/Notice"), FriendsMenu::kNoFriendsText);
  EXPECT_TRUE(ann.gm().friendsIDForStatus.empty());
  const std::string offline = "Status change for: " + bob.playerId + " to: 0";
  devices.remove(bob);
  devices.run(2);
  EXPECT_FALSE(ann.log->contains(offline));
}

// An app request to one friend pays the invitation reward when it was neither cancelled nor failed.
TEST(Social, AnAppRequestToAFriendPaysTheInvitationRewardWhenSent) {
  Devices devices;
  Device& ann = devices.add("ann");
  name(ann, "Ann", 1, 1000);
  struct Case {
    const char* what;
    AppRequestResult result;
    int paid;
  };
  const Case cases[] = {
      {"cancelled", {.cancelled = true}, 0},
      {"failed", {.error = "no network"}, 0},
      {"sent", {.rawResult = "{}"}, StaticStrings::rewardCoinsForFriendInvite},
  };
  int expected = ann.gm().myPlayerData.GetCoins();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ann.act([&] { menuOf(ann).InviteFriend("social-friend-7"); });
    ASSERT_FALSE(ann.social->requests.empty());
    EXPECT_EQ(ann.social->requests.back().message, StaticStrings::socialInviteMessage);
    EXPECT_EQ(ann.social->requests.back().recipients, std::vector<std::string>{"social-friend-7"});
    ann.act([&] { ann.social->requests.back().answer(c.result); });
    devices.run(0.5);
    expected += c.paid;
    EXPECT_EQ(ann.gm().myPlayerData.GetCoins(), expected);
  }
}

// The room events a device receives, by code.
class EventLog : public RoomServiceListener {
 public:
  void onEvent(uint8_t code, const EventContent& content, int) override { events.push_back({code, content}); }
  std::vector<std::pair<uint8_t, EventContent>> events;
};

// Two players in a private room's match, the host having made the room.
void startPrivateMatch(Devices& devices, Device& host, Device& guest) {
  const std::string code = createPrivateRoom(devices, host);
  ASSERT_TRUE(guest.joinByCode(code));
  ASSERT_TRUE(devices.runUntil([&] { return host.gm().currentPlayersCount == 2; }));
  ASSERT_TRUE(host.tap("MatchPlayers/MatchPlayersCanvas/StartButtonPrivate"));
  ASSERT_TRUE(devices.runUntil([&] { return inMatch(host) && inMatch(guest); }, 30));
  devices.run(1);
}

// The match's small menu adds the room's opponent as a friend and tells the room (event 192, the number 1);
// a player whose opponent already is a friend never sees the button.
TEST(Social, TheSmallMenuAddsTheOpponentAndTellsTheRoom) {
  Devices devices;
  Device& ann = signedInAs(devices, "ann", "Ann", 1, 50000);
  Device& bob = signedInAs(devices, "bob", "Bob", 3, 50000);
  bool added = false;
  bob.act([&] {
    bob.app->get<BackendService>()->addFriend(ann.playerId, [&] { added = true; }, [](const ServiceError&) {});
  });
  ASSERT_TRUE(devices.runUntil([&] { return added; }));
  startPrivateMatch(devices, ann, bob);
  EventLog bobEvents;
  bob.app->get<RoomService>()->addListener(&bobEvents);

  EXPECT_TRUE(bob.log->contains("Already friends"));
  EXPECT_FALSE(bob.at("SmallMenu/Panel/AddFriendButton")->activeSelf());
  EXPECT_TRUE(ann.at("SmallMenu/Panel/AddFriendButton")->activeSelf());
  ASSERT_TRUE(ann.tap("GameScene/GameGUI/FriendMenuButton"));
  ASSERT_TRUE(ann.tap("SmallMenu/Panel/AddFriendButton"));
  ASSERT_TRUE(devices.runUntil([&] { return ann.log->contains("Added friend successfully"); }));
  EXPECT_FALSE(ann.at("SmallMenu/Panel/AddFriendButton")->activeSelf());
  EXPECT_FLOAT_EQ(ann.at("SmallMenu/Panel")->rect().size.y, InMatchAddFriend::kShortHeight);
  devices.run(0.5);
  bool told = false;
  for (auto& [code, content] : bobEvents.events)
    told |= code == match::kFriendAddedInMatch && content == EventContent{int32_t{1}};
  EXPECT_TRUE(told);
  bob.app->get<RoomService>()->removeListener(&bobEvents);
  auto account = devices.services().store().findAccount(AccountKey::PlayerId, ann.playerId);
  ASSERT_TRUE(account);
  auto friends = devices.services().store().friends(account->no);
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].playerId, bob.playerId);
}

// The platform of a device that can write screenshots: each capture notes whether a file was there.
class CapturingPlatform : public HeadlessPlatform {
 public:
  bool captureScreenshot(const std::string& path) override {
    screenshots.push_back(path);
    if (!canCapture) return false;
    foundOldFile = std::filesystem::exists(path);
    std::ofstream(path) << "png";
    return true;
  }
  bool canCapture = true;
  bool foundOldFile = false;
};

TEST(Social, AScreenshotIsSharedWithItsTextOnlyWhenItWasWritten) {
  Devices devices;
  Device& ann = devices.add("ann");
  ASSERT_TRUE(ann.tap("MenuCanvas/PlayOfflineButton"));
  ASSERT_TRUE(ann.tap("TablesCanvas/Table2_500"));
  ASSERT_TRUE(devices.runUntil([&] { return inMatch(ann); }, 30));
  GameGUIController* gui = findGameGui(*ann.app);
  auto platform = std::make_unique<CapturingPlatform>();
  CapturingPlatform* p = platform.get();
  ann.app->setPlatform(std::move(platform));
  const std::filesystem::path file = ann.dataDir / GameGUIController::kScreenshotFile;
  std::ofstream(file) << "an earlier screenshot";

  ann.act([&] { gui->ShareScreenShot(); });
  const std::string text = StaticStrings::ShareScreenShotText + " " + StaticStrings::StorePageAddress;
  ASSERT_EQ(p->shared.size(), 1u);
  EXPECT_EQ(p->shared[0], file.string() + "\n" + text);
  EXPECT_FALSE(p->foundOldFile);  // the earlier file went first
  EXPECT_TRUE(ann.log->contains("Screenshot path: " + file.string() + " Text: " + text));

  p->canCapture = false;
  ann.act([&] { gui->ShareScreenShot(); });
  EXPECT_EQ(p->shared.size(), 1u);  // nothing to share
}

}  // namespace
}  // namespace td::social_test
