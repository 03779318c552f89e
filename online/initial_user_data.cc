/*
 * Builds the string map a fresh account starts from, numbers written as decimal text. The
 * one-argument form only adds the app clock's wall ticks; the other depends on its arguments and
 * constants alone, so equal inputs give equal maps.
 */
#include "online/initial_user_data.h"

#include "core/my_player_data.h"
#include "core/static_strings.h"
#include "platform/engine/app.h"

namespace td {

std::map<std::string, std::string> InitialUserData(bool social, int64_t nowTicks) {
  using D = MyPlayerData;
  const int coins = social ? StaticStrings::initCoinsCountSocial : StaticStrings::initCoinsCountGuest;
  return {
      {D::TitleFirstLoginKey, "1"},
      {D::TotalEarningsKey, "0"},
      {D::GamesPlayedKey, "0"},
      {D::TwoPlayerWinsKey, "0"},
      {D::FourPlayerWinsKey, "0"},
      {D::CoinsKey, std::to_string(coins)},
      {D::ChatsKey, ""},
      {D::EmojiKey, ""},
      {D::AvatarIndexKey, social ? "fb" : "0"},
      {D::FortuneWheelLastFreeKey, std::to_string(nowTicks)},
  };
}

std::map<std::string, std::string> InitialUserData(bool social) {
  return InitialUserData(social, App::current().clock().wallTicks());
}

}  // namespace td
