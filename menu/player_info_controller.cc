/*
 * Fills one window from either of two sources: a seat of the running match, or a picture, name and
 * record handed in directly. Both ways set the buttons first and end in FillData, which writes
 * every label anew so nothing of the player shown before remains.
 */
#include "menu/player_info_controller.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "core/static_strings.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"

namespace td {

namespace {

void set(const Ref<Text>& text, const std::string& value) {
  if (Text* t = text.get()) t->text = value;
}

}  // namespace

std::string PlayerInfoController::winRateText(int wins, int played) {
  // Also keeps the division below from running with zero games; 2 wins in 3 games give 66.67 and
  // so "67%".
  if (wins == 0 || played == 0) return "0%";
  // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
  const double rate = std::nearbyint(static_cast<double>(wins) / played * 100.0);
  return std::to_string(static_cast<long long>(rate)) + "%";
}

void PlayerInfoController::Start() {
  if (!StaticStrings::isFourPlayerModeEnabled) {
    setActive(FourPlayerWinsValue, false);
    setActive(FourPlayerWinsText, false);
  }
  // Taken at start, before FillData first replaces the sprite, because later the scene's own
  // picture could no longer be read from the image.
  if (Image* i = avatarImage.get()) defaultAvatar = i->sprite;
}

void PlayerInfoController::ShowPlayerInfo(int seat) {
  index = seat;
  GameManager& gm = GameManager::Instance();
  if (SceneObject* w = window.get()) {
    w->SetActive(true);
    w->SetAsLastSibling();
  }
  // Seat 0 is read from GameManager's own fields, not from playerObjects, so it can be shown even
  // when that list is empty.
  if (seat == 0) {
    FillData(gm.avatarMy, gm.nameMy, gm.myPlayerData);
    setActive(addFriendButton, false);
    setActive(editProfileButton, true);
    return;
  }
  setActive(addFriendButton, true);
  setActive(editProfileButton, false);
  app().log().info("Player info " + std::to_string(seat));
  // The range is tested before the entry is read; a seat outside the list or with an empty entry
  // is logged and no label is filled.
  if (seat < 0 || seat >= static_cast<int>(gm.playerObjects.size()) || !gm.playerObjects[seat])
    return app().log().error("Player info: no seat " + std::to_string(seat));
  const PlayerObject& p = *gm.playerObjects[seat];
  FillData(p.avatar, p.name, p.data);
}

// Serves a player who need not have a seat, so index keeps the seat last shown.
void PlayerInfoController::ShowPlayerInfo(const Picture& avatar, const std::string& name, const MyPlayerData& data) {
  setActive(editProfileButton, false);
  setActive(addFriendButton, true);
  setActive(window, true);
  FillData(avatar, name, data);
}

void PlayerInfoController::FillData(const Picture& avatar, const std::string& name, const MyPlayerData& data) {
  // A player without a picture gets the default one; otherwise the previous player's would stay on
  // show.
  if (Image* i = avatarImage.get()) i->sprite = avatar ? avatar : defaultAvatar;
  set(playerName, name);
  // A record that is not loaded reads -1 games played; the window shows no games then.
  const int played = std::max(0, data.GetPlayedGamesCount());
  // The win rate covers both table kinds together: 3 two-player and 1 four-player win in 10 games
  // show 4 won and "40%".
  const int wins = data.GetTwoPlayerWins() + data.GetFourPlayerWins();
  set(totalEarnings, std::to_string(data.GetTotalEarnings()));
  set(gamesPlayed, std::to_string(played));
  set(coins, std::to_string(data.GetCoins()));
  set(gamesWon, std::to_string(wins));
  set(winRate, winRateText(wins, played));
  set(twoPlayerWins, std::to_string(data.GetTwoPlayerWins()));
  set(fourPlayerWins, std::to_string(data.GetFourPlayerWins()));
  app().log().info("WON: " + std::to_string(wins));
  app().log().info("played: " + std::to_string(played));
}

}  // namespace td
