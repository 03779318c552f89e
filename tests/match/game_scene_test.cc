// The match scene built by its builder: the turn manager's per-position arrays hold the board's objects,
// a match starts from what matchmaking left in GameManager, and the local player's tap on the die sends the
// throw in its format.
#include <gtest/gtest.h>

#include "board/game_dice_controller.h"
#include "board/ludo_game_controller.h"
#include "match/fair_dice.h"
#include "match/match_events.h"
#include "match_fixture.h"
#include "scenes/game_scene.h"

namespace td {
namespace {

TEST(GameScene, AMatchStartsFromMatchmakingAndTheLocalDieSendsItsThrow) {
  registerGameScene();
  App app(App::Options{.seed = 3, .name = "me"});
  App::Scope scope(app);
  auto room = std::make_shared<testing::FakeRoom>();
  room->me = {1, "me", "me"};
  room->players = {room->me};
  app.provide<RoomService>(room);
  app.provide<UserDataWriter>(std::make_shared<testing::KeepingWriter>());
  GameManager& gm = GameManager::Instance();
  gm.mode = MyGameMode::Master;
  gm.type = MyGameType::TwoPlayer;
  gm.requiredPlayers = 2;
  gm.opponentsIDs = {"_BOT0", "", ""};
  gm.opponentsNames = {"Guest123456", "", ""};
  gm.firstPlayerInGame = 1;  // seats _BOT0, me: the local player throws first
  gm.botDiceValues = {3, 4};
  gm.botDelays = {2.0f, 2.1f};
  gm.myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "1000"}, {"GamesPlayed", "0"}});
  app.scenes().LoadScene(kGameSceneName);
  app.tick(1.0 / 60);
  GameGUIController* gui = findGameGui(app);
  ASSERT_TRUE(gui);
  auto* board = app.scenes().Find("GameSpecific")->GetComponent<LudoGameController>();
  ASSERT_TRUE(board);
  EXPECT_EQ(gui->Players.size(), 4u);
  EXPECT_EQ(gui->PlayersTimers.size(), 4u);
  ASSERT_EQ(gui->PlayersDices.size(), 4u);
  ASSERT_EQ(gui->PlayersPawns.size(), 4u);
  for (int pos = 0; pos < 4; ++pos) {
    EXPECT_EQ(gui->PlayersDices[pos].get(), board->dice[pos].get()) << pos;
    EXPECT_EQ(gui->PlayersPawns[pos].objectsArray.size(), 4u) << pos;
  }
  app.run(0.5);
  ASSERT_TRUE(gui->AllPlayersReady());
  EXPECT_TRUE(gm.needToKillOpponentToEnterHome);
  EXPECT_EQ(gui->myIndex, 1);
  EXPECT_EQ(gm.currentPlayer->id, "me");
  // The local seat sits at the bottom with the board's die of position 0.
  EXPECT_EQ(gm.playerObjects[1]->dice.get(), board->dice[0].get());
  EXPECT_EQ(gm.playerObjects[0]->dice.get(), board->dice[2].get());  // the opponent opposite
  Button* die = gm.playerObjects[1]->dice->GetComponent<Button>();
  ASSERT_TRUE(die && die->interactable);
  ASSERT_TRUE(die->Click());
  ASSERT_EQ(room->count(match::kDiceThrown), 1);
  auto* dice = gm.playerObjects[1]->dice->GetComponent<GameDiceController>();
  // The throw names its value and seat, as the bare rules say, and then what the others check: the seat's
  // first throw and the element of its chain after the key it opened with (event 61).
  const auto thrown = match::parseDiceThrown(room->raised.back().content, 2);
  ASSERT_TRUE(thrown) << thrown.error;
  EXPECT_EQ(thrown->value, dice->steps);
  EXPECT_EQ(thrown->playerIndex, 1);
  EXPECT_EQ(thrown->seatThrow, 1);
  std::optional<match::Digest> key;
  for (auto& r : room->raised)
    if (r.code == match::kDiceKey) key = match::digestFromHex(match::parseDiceOpening(r.content, 2)->digest);
  ASSERT_TRUE(key);
  EXPECT_EQ(match::sha256(*match::digestFromHex(thrown->reveal)), *key);
  EXPECT_EQ(*gm.myPlayerData.value("Coins"), std::to_string(1000 - gm.payoutCoins));
}

}  // namespace
}  // namespace td
