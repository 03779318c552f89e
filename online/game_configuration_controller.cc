/*
 * Keeps the stake and rule mode picked on screen in step with GameManager. OnEnable attaches the
 * toggle listeners and goes back to the defaults; after that the stake buttons move
 * currentBidIndex and the toggles set the mode, both ending up in GameManager. startGame checks
 * payoutCoins against the player's coins, then branches on type and JoinedByID, which have to be
 * set before it runs. OnDisable detaches the listeners by the ids kept for them.
 */
#include "online/game_configuration_controller.h"

#include <fmt/format.h>

#include "board/rule_variant.h"
#include "core/game_manager.h"
#include "core/static_strings.h"
#include "online/room_matchmaker.h"
#include "online/set_my_data.h"
#include "platform/engine/app.h"

namespace td {

// Equality counts as covered: for a stake of 1000, a player with 1000 coins reads "You have 1000
// coins", one with 999 reads "Not enough coins: you have 999".
std::string stakeCoverText(int coins, int stake) {
  if (coins >= stake) return fmt::format("You have {} coins", coins);
  return fmt::format("Not enough coins: you have {}", coins);
}

bool coinsCoverStake(int stake) {
  GameManager& gm = GameManager::Instance();
  if (gm.myPlayerData.GetCoins() >= stake) return true;
  if (gm.dialog) gm.dialog->SetActive(true);
  return false;
}

void GameConfigurationController::OnEnable() {
  GameManager& gm = GameManager::Instance();
  // 1.
  toggleHandlers_.clear();
  for (size_t i = 0; i < Toggles.size(); ++i) {
    if (!Toggles[i]) {
      // A missing toggle still takes an entry, so index i means the same toggle in both lists when
      // OnDisable removes the listeners.
      toggleHandlers_.push_back(0);
      continue;
    }
    const MyGameMode mode = i < modes.size() ? modes[i] : MyGameMode::Classic;
    toggleHandlers_.push_back(Toggles[i]->onValueChanged.AddListener([this, i, mode](bool on) {
      ChangeGameMode(on, mode);
      keepOneToggleOn(i, on);
    }));
  }
  // 2.
  currentBidIndex = 0;
  UpdateBid(true);
  if (!Toggles.empty() && Toggles[0]) Toggles[0]->setIsOn(true);
  for (size_t i = 1; i < Toggles.size(); ++i)
    if (Toggles[i]) Toggles[i]->SetIsOnWithoutNotify(false);
  // Set directly as well as through toggle 0, so mode and help text start at Classic even in a
  // scene without that toggle.
  gm.mode = MyGameMode::Classic;
  showModeHelp(gm.mode);
  // 3.
  const char* title = "Two Players";
  if (gm.type == MyGameType::Private) title = "Private Room";
  else if (gm.type == MyGameType::FourPlayer) title = "Four Players";
  if (TitleText) TitleText->text = title;
  if (privateRoomJoin) privateRoomJoin->SetActive(gm.type == MyGameType::Private);
}

void GameConfigurationController::OnDisable() {
  for (size_t i = 0; i < Toggles.size() && i < toggleHandlers_.size(); ++i)
    if (Toggles[i]) Toggles[i]->onValueChanged.RemoveListener(toggleHandlers_[i]);
  toggleHandlers_.clear();
  if (privateRoomJoin) privateRoomJoin->SetActive(false);
  currentBidIndex = 0;
  // Passing false leaves payoutCoins as chosen, so hiding the screen does not alter the stake of a
  // match being started; only the labels and buttons go back.
  UpdateBid(false);
  for (size_t i = 0; i < Toggles.size(); ++i)
    if (Toggles[i]) Toggles[i]->SetIsOnWithoutNotify(i == 0);
}

void GameConfigurationController::UpdateBid(bool changeStake) {
  const int last = StaticStrings::kBidCount - 1;
  if (currentBidIndex < 0) currentBidIndex = 0;
  if (currentBidIndex > last) currentBidIndex = last;
  const int coins = GameManager::Instance().myPlayerData.GetCoins();
  const int stake = StaticStrings::bidValues[currentBidIndex];
  if (bidText) {
    // The label's own colour is read once, before it is first overwritten. Read again after an
    // uncovered stake was shown, it would be refusedColour, and the label could not return to
    // normal.
    if (!bidColourKnown_) {
      bidColour_ = bidText->color;
      bidColourKnown_ = true;
    }
    bidText->text = StaticStrings::bidValuesStrings[currentBidIndex];
    bidText->color = coins >= stake ? bidColour_ : refusedColour;
  }
  if (Text* hint = coinsHint.get()) {
    if (!hintColourKnown_) {
      hintColour_ = hint->color;
      hintColourKnown_ = true;
    }
    hint->text = stakeCoverText(coins, stake);
    hint->color = coins >= stake ? hintColour_ : refusedColour;
  }
  if (changeStake) GameManager::Instance().payoutCoins = StaticStrings::bidValues[currentBidIndex];
  if (MinusButton) MinusButton->interactable = currentBidIndex != 0;
  if (PlusButton) PlusButton->interactable = currentBidIndex != last;
}

void GameConfigurationController::IncreaseBid() {
  if (currentBidIndex < StaticStrings::kBidCount - 1) {
    ++currentBidIndex;
    UpdateBid(true);
  }
}

void GameConfigurationController::DecreaseBid() {
  if (currentBidIndex >= 1) {
    --currentBidIndex;
    UpdateBid(true);
  }
}

// The mode toggles act as one choice: turning one on turns the others off, and the one that is on cannot
// be turned off by tapping it again.
void GameConfigurationController::keepOneToggleOn(size_t changed, bool on) {
  if (on) {
    for (size_t j = 0; j < Toggles.size(); ++j)
      if (j != changed && Toggles[j]) Toggles[j]->SetIsOnWithoutNotify(false);
    return;
  }
  // Here a toggle was switched off. If another is on there is nothing to do; otherwise the tapped
  // one was the last and is silently put back on. The mode needs no repair, because ChangeGameMode
  // ignores the off event.
  for (auto& t : Toggles)
    if (t && t->isOn()) return;
  if (Toggles[changed]) Toggles[changed]->SetIsOnWithoutNotify(true);
}

void GameConfigurationController::ChangeGameMode(bool active, MyGameMode mode) {
  if (!active) return;
  GameManager::Instance().mode = mode;
  showModeHelp(mode);
}

void GameConfigurationController::showModeHelp(MyGameMode mode) {
  if (Text* help = modeHelp.get())
    if (const board::RuleVariantRow* row = board::findVariant(mode)) help->text = std::string(row->help);
}

// Has to run before startGame when an earlier join by code left JoinedByID set, or startGame would
// skip creating the room.
void GameConfigurationController::setCreatedProvateRoom() { GameManager::Instance().JoinedByID = false; }

void GameConfigurationController::startGame() {
  GameManager& gm = GameManager::Instance();
  // 1.
  if (!coinsCoverStake(gm.payoutCoins)) return;
  RoomMatchmaker* matchmaker = RoomMatchmaker::current();
  // 2.
  if (gm.type == MyGameType::Private) {
    // With JoinedByID set, the code dialog has already dealt with the join, so no room is created;
    // both branches go on to the matchmaking screen.
    if (gm.JoinedByID) {
      app().log().info("Joined by id!");
    } else {
      app().log().info("Joined and created");
      if (matchmaker) matchmaker->CreatePrivateRoom();
    }
    if (SetMyData* screen = SetMyData::published()) screen->MatchPlayer();
    return;
  }
  // 3.
  if (matchmaker) matchmaker->startRandomGame();
  else app().log().error("No session: the search cannot start");
}

void GameConfigurationController::HideThisScreen() { gameObject().SetActive(false); }

}  // namespace td
