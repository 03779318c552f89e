/*
 * Turns a record's text values into typed answers. Each typed getter names a key and its fallbacks
 * and leaves the work to intValue or textValue, which look the key up through value(), where an
 * absent record and an absent key give the same empty result. GetLastFortuneTime is the exception:
 * on a miss it makes up a value and sends it to the UserDataWriter.
 */
#include "core/my_player_data.h"

#include <fmt/format.h>

#include <charconv>
#include <string_view>

#include "core/game_manager.h"
#include "core/static_game_variables_controller.h"
#include "core/user_data_writer.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"

namespace td {

namespace {

// A decimal integer with an optional leading minus and nothing else, fitting in 32 bits.
std::optional<int> parseDecimal(std::string_view text) {
  // std::from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail. "12a" parses as
  // 12 but stops before the end, and "3000000000" is out of range; both give nullopt.
  int out = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return out;
}

}  // namespace

MyPlayerData::MyPlayerData(Values values, bool myData) : data(std::move(values)) {
  if (!myData) return;
  GameManager& gm = GameManager::Instance();
  // The getters already work here because data is filled in the initialiser list. "fb" has to be
  // tested first: avatarFor would read it as no number and give avatar 0.
  if (GetAvatarIndex() == "fb") {
    gm.avatarMy = gm.socialAvatar;
  } else if (auto* statics = StaticGameVariablesController::Find()) {
    gm.avatarMy = statics->avatarFor(GetAvatarIndex());
  } else {
    logError("MyPlayerData: no StaticGameVariablesContainer, avatar left unset");
  }
  gm.nameMy = GetPlayerName();
  logInfo("MY DATA LOADED");
}

std::optional<std::string> MyPlayerData::value(const std::string& key) const {
  if (!data) return std::nullopt;
  auto it = data->find(key);
  if (it == data->end()) return std::nullopt;
  return it->second;
}

bool MyPlayerData::replaceLoadedValue(const std::string& key, const std::string& value) {
  if (!data) return false;
  auto it = data->find(key);
  if (it == data->end()) return false;
  it->second = value;
  return true;
}

int MyPlayerData::intValue(const std::string& key, int missing, int notLoaded) const {
  // Tested before the lookup, since value() alone cannot tell an unloaded record from a missing
  // key.
  if (!data) return notLoaded;
  auto text = value(key);
  if (!text) return missing;
  if (auto n = parseDecimal(*text)) return *n;
  // The precision .32 cuts the logged text, so a huge damaged value cannot flood the log.
  logError(fmt::format("Record value of {} is not a number: \"{:.32}\"", key, *text));
  return 0;
}

std::string MyPlayerData::textValue(const std::string& key, const std::string& missing) const {
  auto text = value(key);
  return text ? *text : missing;
}

int MyPlayerData::GetCoins() const { return intValue(CoinsKey, 0, 0); }
int MyPlayerData::GetTotalEarnings() const { return intValue(TotalEarningsKey, 0, 0); }
// The -1 lets a caller tell "not loaded yet" from a player with no games.
int MyPlayerData::GetPlayedGamesCount() const { return intValue(GamesPlayedKey, 0, -1); }
int MyPlayerData::GetTwoPlayerWins() const { return intValue(TwoPlayerWinsKey, 0, 0); }
int MyPlayerData::GetFourPlayerWins() const { return intValue(FourPlayerWinsKey, 0, 0); }
std::string MyPlayerData::GetAvatarIndex() const { return textValue(AvatarIndexKey, ""); }
std::string MyPlayerData::GetChats() const { return textValue(ChatsKey, ""); }
std::string MyPlayerData::GetEmoji() const { return textValue(EmojiKey, "error"); }
std::string MyPlayerData::GetPlayerName() const { return textValue(PlayerName, "Error"); }

std::string MyPlayerData::GetLastFortuneTime() {
  if (auto stored = value(FortuneWheelLastFreeKey)) return *stored;
  App& app = App::current();
  // Read once, so the time returned and the time written are the same.
  const std::string now = std::to_string(app.clock().wallTicks());
  if (auto* writer = app.get<UserDataWriter>()) {
    writer->UpdateUserData(*this, {{FortuneWheelLastFreeKey, now}});
  } else {
    logError("No record writer on this device: " + FortuneWheelLastFreeKey + " not saved");
  }
  return now;
}

}  // namespace td
