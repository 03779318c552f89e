// PlayerInfoController: the match's player-information window — a seat's picture, name and statistics
// from its data record, with the friend button for another seat (the match's AddFriendButtonClick) or the
// profile button for the local player's own seat.
//
// Win rate: "0%" when there are no wins or no games, else the nearest whole percent of wins / games
// played, halves to the even neighbour (3 of 8 → 38%, 5 of 8 → 62%).
#pragma once

#include <string>

#include "core/my_player_data.h"
#include "platform/engine/component.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

class PlayerInfoController : public Component {
 public:
  Ref<SceneObject> window;
  Ref<Image> avatarImage;
  Ref<Text> playerName, totalEarnings, gamesPlayed, coins, gamesWon, winRate, twoPlayerWins, fourPlayerWins;
  Ref<SceneObject> FourPlayerWinsValue, FourPlayerWinsText;  // hidden without four-player tables
  Ref<SceneObject> addFriendButton, editProfileButton;
  Picture defaultAvatar;
  int index = 0;  // the seat last shown

  void Start() override;
  // Seat `index` of the match (0: the local player).
  void ShowPlayerInfo(int index);
  void ShowPlayerInfo(const Picture& avatar, const std::string& name, const MyPlayerData& data);
  void FillData(const Picture& avatar, const std::string& name, const MyPlayerData& data);

  static std::string winRateText(int wins, int played);
};

}  // namespace td
