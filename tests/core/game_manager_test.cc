// GameManager: one instance per device with the initial values the rest of the game relies on, and resetAllData,
// which must clear exactly the state of one match or room.
#include "core/game_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/player_object.h"
#include "platform/engine/engine.h"

namespace td {
namespace {

// Exercises the GameManager that belongs to the current App: its starting state, its separation
// between devices, what resetAllData clears, and how its references follow scene objects.
// Instance() takes no argument, so an App::Scope must be open before it is called; the scope
// selects the device. Scene changes are requested with LoadScene and carried out when the App
// ticks or runs, so the tests advance it before looking at the result. The three empty strings
// here are the opponent lists' state both at first use and after a reset.
const std::vector<std::string> kThreeEmpty(3);

// Also true for a list without entries, which is why callers assert the size of three first.
bool allEmpty(const std::vector<Picture>& pictures) {
  for (auto& p : pictures)
    if (p) return false;
  return true;
}

TEST(GameManagerTest, FirstUseYieldsTheInitialValues) {
  App app{App::Options{}};
  App::Scope scope(app);
  const GameManager& gm = GameManager::Instance();

  // Match being set up.
  EXPECT_EQ(gm.mode, MyGameMode::Classic);
  EXPECT_EQ(gm.type, MyGameType::TwoPlayer);
  EXPECT_EQ(gm.payoutCoins, 15000000);
  EXPECT_EQ(gm.requiredPlayers, 4);
  // Joined with ||, so a single flag that starts out true fails the line.
  EXPECT_FALSE(gm.offlineMode || gm.roomOwner || gm.JoinedByID || gm.inviteFriendActivated);
  EXPECT_EQ(gm.tableNumber, 0);
  EXPECT_EQ(gm.invitationID, "");
  EXPECT_EQ(gm.privateRoomID, "");
  EXPECT_EQ(gm.GameScene, "SoccerScene");
  EXPECT_FALSE(gm.gameSceneStarted);

  // Matchmaking progress.
  EXPECT_EQ(gm.currentPlayersCount, 0);
  // Starts at one, not zero, and resetAllData has to bring back the same value.
  EXPECT_EQ(gm.readyPlayersCount, 1);
  EXPECT_EQ(gm.firstPlayerInGame, 0);
  EXPECT_EQ(gm.opponentsIDs, kThreeEmpty);
  EXPECT_EQ(gm.opponentsNames, kThreeEmpty);
  ASSERT_EQ(gm.opponentsAvatars.size(), 3u);
  EXPECT_TRUE(allEmpty(gm.opponentsAvatars));
  EXPECT_FALSE(gm.avatarOpponent);
  EXPECT_FALSE(gm.opponentDisconnected);

  // Running match.
  EXPECT_TRUE(gm.playerObjects.empty());
  EXPECT_FALSE(gm.currentPlayer);
  EXPECT_EQ(gm.myPlayerIndex, 0);
  EXPECT_FALSE(gm.miniGame);
  EXPECT_FALSE(gm.needToKillOpponentToEnterHome || gm.diceShot);
  EXPECT_FLOAT_EQ(gm.playerTime, 20.0f);
  EXPECT_TRUE(gm.botDiceValues.empty());
  EXPECT_TRUE(gm.botDelays.empty());

  // Profile: no record loaded yet.
  EXPECT_FALSE(gm.myPlayerData.loaded());
  // -1 marks that no record is loaded; a loaded record without this key gives 0. Coins give 0 in
  // both cases.
  EXPECT_EQ(gm.myPlayerData.GetPlayedGamesCount(), -1);
  EXPECT_EQ(gm.myPlayerData.GetCoins(), 0);
  EXPECT_EQ(gm.nameMy + gm.avatarMyUrl + gm.socialIdMy, "");
  EXPECT_FALSE(gm.avatarMy || gm.socialAvatar);
  EXPECT_FALSE(gm.logged || gm.LinkFbAccount);
  EXPECT_TRUE(gm.friendsIDForStatus.empty());
  EXPECT_TRUE(gm.friendsStatuses.empty());

  // Nothing registered.
  EXPECT_FALSE(gm.sessionManager || gm.signInFront || gm.friendsMenu || gm.initMenuScript ||
               gm.controlAvatars || gm.adsController || gm.interstitialAds || gm.adsScript || gm.connectionLost);
  EXPECT_EQ(gm.chatClient, nullptr);
  // Takes the addresses so that the manager's own references are examined, not copies.
  for (const Ref<SceneObject>* r :
       {&gm.matchPlayerObject, &gm.backButtonMatchPlayers, &gm.myAvatarGameObject, &gm.myNameGameObject,
        &gm.SocialInviteFriendsButton, &gm.SocialLinkButton, &gm.dialog, &gm.invitationDialog, &gm.friendButtonMenu,
        &gm.smallMenu, &gm.reconnectingWindow})
    EXPECT_FALSE(*r);
}

TEST(GameManagerTest, EachDeviceHasItsOwnLastingInstance) {
  App a{App::Options{.name = "a"}};
  App b{App::Options{.name = "b"}};
  GameManager* first = nullptr;
  {
    App::Scope scope(a);
    // The pointer is kept beyond this scope: the instance lives with device a, and closing the
    // scope merely stops a from being the current device.
    first = &GameManager::Instance();
    first->payoutCoins = 500;
    first->nameMy = "alice";
  }
  {
    App::Scope scope(b);
    GameManager& other = GameManager::Instance();
    EXPECT_NE(&other, first);
    EXPECT_EQ(other.payoutCoins, 15000000);  // untouched by device a
    EXPECT_EQ(other.nameMy, "");
  }
  App::Scope scope(a);
  // Frames and scene loads do not replace it.
  a.scenes().registerLocalBuilder("MenuScene", [](App& app) { app.scenes().CreateRoot("menu"); });
  a.scenes().LoadScene("MenuScene");
  // Lets the requested scene load take place, along with some frames, before the instance is
  // compared again.
  a.run(0.1);
  EXPECT_EQ(&GameManager::Instance(), first);
  EXPECT_EQ(GameManager::Instance().payoutCoins, 500);
}

// Fills the manager with values that differ from the initial ones, so that both a field wrongly
// kept and a field wrongly cleared show up. For example, payoutCoins is 250000: a reset to the
// starting 15000000 would be noticed.
TEST(GameManagerTest, ResetAllDataClearsOneMatchAndKeepsTheRest) {
  App app{App::Options{}};
  App::Scope scope(app);
  GameManager& gm = GameManager::Instance();

  // A device in the middle of a four-seat Master match.
  gm.mode = MyGameMode::Master;
  gm.type = MyGameType::FourPlayer;
  gm.payoutCoins = 250000;
  gm.offlineMode = true;
  gm.gameSceneStarted = true;
  gm.readyPlayersCount = 4;
  gm.currentPlayersCount = 4;
  gm.opponentDisconnected = true;
  // The turn manager inserted the local player in front, so the lists grew to four.
  gm.opponentsIDs = {"me", "p1", "_BOT2", "_BOT3"};
  gm.opponentsNames = {"Me", "P1", "Bot", "Bot"};
  gm.opponentsAvatars = {namedPicture("avatar_0"), namedPicture("avatar_1"), nullptr, nullptr};
  // Built without the myData flag, so the record does not fill in the profile; nameMy is set by
  // hand on the next line.
  gm.myPlayerData = MyPlayerData({{MyPlayerData::CoinsKey, "5000"}});
  gm.nameMy = "Me";
  // The "_BOT" in the id makes this a bot seat, which draws its own record and needs no backend;
  // none is provided here.
  auto seat = std::make_shared<PlayerObject>("Bot", "_BOT2", nullptr);
  gm.playerObjects = {seat};
  gm.currentPlayer = seat;
  gm.myPlayerIndex = 2;
  gm.roomOwner = true;
  gm.privateRoomID = "12345678";

  gm.resetAllData();

  EXPECT_FALSE(gm.gameSceneStarted);
  EXPECT_EQ(gm.readyPlayersCount, 1);
  EXPECT_EQ(gm.currentPlayersCount, 0);
  EXPECT_FALSE(gm.opponentDisconnected);
  EXPECT_FALSE(gm.offlineMode);
  // The lists must shrink from four entries to three empty ones, not to zero, since the next match
  // starts from three opponent places.
  EXPECT_EQ(gm.opponentsIDs, kThreeEmpty);
  EXPECT_EQ(gm.opponentsNames, kThreeEmpty);
  ASSERT_EQ(gm.opponentsAvatars.size(), 3u);
  EXPECT_TRUE(allEmpty(gm.opponentsAvatars));

  // Not touched: profile, configuration, seats.
  EXPECT_EQ(gm.mode, MyGameMode::Master);
  EXPECT_EQ(gm.type, MyGameType::FourPlayer);
  EXPECT_EQ(gm.payoutCoins, 250000);
  EXPECT_EQ(gm.myPlayerData.GetCoins(), 5000);
  EXPECT_EQ(gm.nameMy, "Me");
  ASSERT_EQ(gm.playerObjects.size(), 1u);
  // Compares pointers: the very same seat object has to remain, not an equal one.
  EXPECT_EQ(gm.playerObjects[0], seat);
  EXPECT_EQ(gm.currentPlayer, seat);
  EXPECT_EQ(gm.myPlayerIndex, 2);
  EXPECT_TRUE(gm.roomOwner);
  EXPECT_EQ(gm.privateRoomID, "12345678");
}

// A board controller of the board layer's shape: a component that is also the IMiniGame.
struct FakeBoard : Component, IMiniGame {
  // Registers itself as the scene is built and has no matching code to unregister, so the emptying
  // tested below must come from the reference itself.
  void Awake() override { GameManager::Instance().miniGame = this; }
  void setMyTurn() override { ++myTurns; }
  void setOpponentTurn() override {}
  void CheckShot() override {}
  void BotTurn(bool) override {}
  // Forwards to the component's lifetime, so a reference held through the IMiniGame interface ends
  // together with the component.
  const Lifetime& lifetime() const override { return Component::lifetime(); }
  int myTurns = 0;
};

TEST(GameManagerTest, RegisteredReferencesEmptyWhenTheirSceneIsUnloaded) {
  App app{App::Options{}};
  App::Scope scope(app);
  app.scenes().registerLocalBuilder("GameScene", [](App& a) {
    auto& root = a.scenes().CreateRoot("GameSpecific");
    root.AddComponent<FakeBoard>();
    GameManager::Instance().dialog = &root.AddChild("dialog");
  });
  app.scenes().registerLocalBuilder("MenuScene", [](App& a) { a.scenes().CreateRoot("menu"); });
  app.scenes().LoadScene("GameScene");
  // Builds the scene, which runs the builder above and the board's Awake; before this tick nothing
  // is registered.
  app.tick(1.0 / 60);

  GameManager& gm = GameManager::Instance();
  ASSERT_TRUE(gm.miniGame);
  gm.miniGame->setMyTurn();
  // The call went through the interface; casting back to FakeBoard shows that it reached the
  // registered board exactly once.
  EXPECT_EQ(dynamic_cast<FakeBoard*>(gm.miniGame.get())->myTurns, 1);
  EXPECT_TRUE(gm.dialog);

  app.scenes().LoadScene("MenuScene");
  app.tick(1.0 / 60);
  // Nobody assigned null to these two: they read as empty because the objects they pointed to went
  // away with GameScene.
  EXPECT_FALSE(gm.miniGame);
  EXPECT_FALSE(gm.dialog);
}

}  // namespace
}  // namespace td
