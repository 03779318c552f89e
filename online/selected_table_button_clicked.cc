#include "online/selected_table_button_clicked.h"

#include <fmt/format.h>

#include "core/game_manager.h"
#include "online/game_configuration_controller.h"
#include "online/offline_match.h"
#include "online/room_matchmaker.h"
#include "platform/engine/app.h"
#include "platform/engine/widgets.h"

namespace td {

// The handler is in place as soon as the table list is shown, so that a tap in its first frame counts.
void SelectedTableButtonClicked::Awake() {
  if (auto* button = GetComponent<Button>()) {
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([this] { startGame(); });
  }
}

void SelectedTableButtonClicked::OnEnable() {
  Text* caption = nullptr;
  if (SceneObject* o = gameObject().Find("Text")) caption = o->GetComponent<Text>();
  Image* picture = GetComponent<Image>();
  if (!coloursKnown_) {
    if (caption) captionColour_ = caption->color;
    if (picture) pictureColour_ = picture->color;
    coloursKnown_ = true;
  }
  const bool covered = GameManager::Instance().myPlayerData.GetCoins() >= fee;
  if (caption) caption->color = covered ? captionColour_ : kStakeRefusedColour;
  if (picture) picture->color = covered ? pictureColour_ : Color{pictureColour_.r, pictureColour_.g, pictureColour_.b, 0.5f};
}

void SelectedTableButtonClicked::Start() { app().log().info("start"); }

void SelectedTableButtonClicked::startGame() {
  GameManager& gm = GameManager::Instance();
  gm.GameScene = "GameScene";
  gm.requiredPlayers = tableNumber;
  // The table's seat count decides the kind of table searched for; the match key carries it.
  gm.type = tableNumber >= 4 ? MyGameType::FourPlayer : MyGameType::TwoPlayer;
  app().log().info(fmt::format("Fee: {}  Coins: {}", fee, gm.myPlayerData.GetCoins()));
  if (!coinsCoverStake(fee)) return;
  if (gm.offlineMode) {
    gm.payoutCoins = fee;
    startOfflineMatch(tableNumber, fee);
    return;
  }
  gm.tableNumber = tableNumber;
  gm.payoutCoins = fee;
  if (RoomMatchmaker* m = RoomMatchmaker::current()) m->startRandomGame();
  else app().log().error("No session: the search cannot start");
}

}  // namespace td
