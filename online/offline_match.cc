#include "online/offline_match.h"

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/static_game_variables_controller.h"
#include "match/bot_plan.h"
#include "online/room_matchmaker.h"
#include "platform/engine/app.h"

namespace td {

void startOfflineMatch(int seats, int stake) {
  App& app = App::current();
  GameManager& gm = GameManager::Instance();
  if (gm.gameSceneStarted) return;
  if (seats != 4) seats = 2;

  // A clean table: nothing of an earlier room or match stays (the reset also clears offline mode).
  gm.resetAllData();
  gm.offlineMode = true;
  gm.roomOwner = true;
  gm.JoinedByID = false;
  gm.type = seats == 4 ? MyGameType::FourPlayer : MyGameType::TwoPlayer;
  gm.requiredPlayers = seats;
  gm.payoutCoins = stake;

  // What a room's creator would have stored in the room: the bot plan and the first seat.
  const std::string planText = match::generateBotMoves(app.random(), gm.playerTime);
  if (auto plan = match::extractBotMoves(planText)) {
    gm.botDiceValues = std::move(plan->diceValues);
    gm.botDelays = std::move(plan->delays);
  }
  gm.firstPlayerInGame = app.random().Range(0, seats);

  // Every opponent is a bot, named and drawn as the bots of a public room.
  std::vector<Picture> avatars;
  if (auto* vars = StaticGameVariablesController::Find()) avatars = vars->avatars;
  for (int slot = 0; slot < seats - 1; ++slot) {
    if (!avatars.empty()) {
      const int n = std::max(1, static_cast<int>(avatars.size()) - 1);
      gm.opponentsAvatars[slot] = avatars[app.random().Range(0, n)];
    }
    gm.opponentsIDs[slot] = RoomMatchmaker::kBotIdPrefix + std::to_string(slot);
    gm.opponentsNames[slot] = "Guest" + std::to_string(app.random().Range(100000, 999999));
  }
  gm.currentPlayersCount = seats;
  app.log().info(fmt::format("Offline match: {} seats, stake {}", seats, stake));

  gm.GameScene = RoomMatchmaker::kMatchScene;
  app.scenes().LoadScene(gm.GameScene);
  gm.gameSceneStarted = true;
}

}  // namespace td
