// Another player's data record as the backend hands it over (met in a room, listed as a friend or on the
// leaderboard): any keys and any texts are read without failing hard, and what is shown of the player is
// usable (a built-in avatar in range, a picture downloaded only from a web address).
#include <cstdint>

#include "core/my_player_data.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "online/opponent_record.h"
#include "platform/engine/app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static td::App app{td::App::Options{}};  // takes the log lines of unusable values, silently
  td::App::Scope scope(app);
  td::fuzz::FuzzInput in(data, size);
  td::UserData record;
  td::MyPlayerData::Values values;
  const size_t count = in.below(12);
  for (size_t i = 0; i < count && !in.empty(); ++i) {
    const std::string key = in.oneOf({"LoggedType", "PlayerName", "AvatarIndex", "PlayerAvatarUrl", "Coins",
                                      "TotalEarnings", "GamesPlayed", "TwoPlayerWins", "FourPlayerWins", "Chats",
                                      "Emoji", "FortuneWheelLastFreeTime", "TitleFirstLogin"},
                                     8);
    std::string value = in.oneOf({"Facebook", "Guest", "fb", "3", "-1", "2147483648", "http://x/a.png",
                                  "file:///etc/passwd", "https://", "0;1;2", ""},
                                 40);
    record[key] = td::UserDataRecord{value, in.flag()};
    values[key] = std::move(value);
  }
  if (auto profile = td::online::readOpponentRecord(record)) {
    FUZZ_CHECK(profile->avatarIndex >= 0);
    if (profile->downloadAvatar()) FUZZ_CHECK(td::online::isDownloadableAddress(profile->avatarUrl));
    if (profile->downloadAvatar())
      FUZZ_CHECK(profile->avatarUrl.rfind("http://", 0) == 0 || profile->avatarUrl.rfind("https://", 0) == 0);
  }
  td::MyPlayerData mine(values);
  (void)mine.GetCoins();
  (void)mine.GetTotalEarnings();
  (void)mine.GetPlayedGamesCount();
  (void)mine.GetTwoPlayerWins();
  (void)mine.GetFourPlayerWins();
  (void)mine.GetAvatarIndex();
  (void)mine.GetChats();
  (void)mine.GetEmoji();
  (void)mine.GetPlayerName();
  return 0;
}
