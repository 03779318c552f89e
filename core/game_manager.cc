/*
 * Finds the shared state through the current App and resets its per-match fields.
 */
#include "core/game_manager.h"

#include "core/player_object.h"
#include "platform/engine/app.h"

namespace td {

GameManager& GameManager::Instance() { return App::current().instance<GameManager>(); }

void GameManager::resetAllData() {
  gameSceneStarted = false;
  readyPlayersCount = 1;
  currentPlayersCount = 0;
  opponentDisconnected = false;
  offlineMode = false;
  // Assigning sized lists instead of clearing them keeps slots 0 to 2 valid to index.
  opponentsIDs = std::vector<std::string>(kOpponentSlots);
  opponentsNames = std::vector<std::string>(kOpponentSlots);
  opponentsAvatars = std::vector<Picture>(kOpponentSlots);
}

}  // namespace td
