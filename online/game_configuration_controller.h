// GameConfigurationController: the screen on which a player picks the rule mode and the stake before a
// match; the table kind (two seats, four seats, private room) was set by the menu button that opened it.
// Its play button starts the public search, creates a private room, or goes on into a private room
// entered by its code.
//
// Opening the screen (OnEnable) always starts at the smallest stake and Classic; closing it (OnDisable)
// puts the toggles and the stake back. The stake steps through StaticStrings::bidValues with the minus
// and plus buttons, its label always taken from bidValuesStrings. A stake above the player's coins stays
// on offer but is marked: its label takes `refusedColour` and `coinsHint` says that the coins do not suffice
// and how many there are (the play button then shows the not-enough-coins dialog, as before).
//
// Scene data: the labels and buttons below; Toggles[i] selects modes[i] (the scene builder makes one toggle
// per rule variant, in the order of board/rule_variant.h: toggle 0 is Classic).
#pragma once

#include <string>
#include <vector>

#include "core/game_enums.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

// The mark of a stake above the player's coins (its label's colour).
inline const Color kStakeRefusedColour = Color::rgb(0xFF6B5E);

class GameConfigurationController : public Component {
 public:
  Ref<Text> TitleText, bidText;
  Ref<Button> MinusButton, PlusButton;
  Ref<SceneObject> privateRoomJoin;  // opens the join-by-code dialog; private rooms only
  Ref<Text> coinsHint;               // the player's coins, and whether they cover the stake shown
  Ref<Text> modeHelp;                // the rules of the chosen mode (board/rule_variant.h's help)
  Color refusedColour = kStakeRefusedColour;
  std::vector<Ref<Toggle>> Toggles;
  std::vector<MyGameMode> modes;
  int currentBidIndex = 0;

  void OnEnable() override;
  void OnDisable() override;

  void UpdateBid(bool changeStake);
  void IncreaseBid();
  void DecreaseBid();
  void ChangeGameMode(bool active, MyGameMode mode);
  // The private room's create button: the player creates rather than joins.
  void setCreatedProvateRoom();
  // The play button (also the join-by-code dialog's last step).
  void startGame();
  void HideThisScreen();

 private:
  void keepOneToggleOn(size_t changed, bool on);
  void showModeHelp(MyGameMode mode);
  std::vector<int> toggleHandlers_;  // handler ids, one per toggle
  Color bidColour_{1, 1, 1, 1};
  bool bidColourKnown_ = false;
  Color hintColour_{1, 1, 1, 1};
  bool hintColourKnown_ = false;
};

// The line under the stake: the coins the player holds, or that they do not cover `stake`.
std::string stakeCoverText(int coins, int stake);

// Shows the shared not-enough-coins dialog (GameManager::dialog) when the local player holds fewer coins
// than `stake`; returns whether the coins suffice.
bool coinsCoverStake(int stake);

}  // namespace td
