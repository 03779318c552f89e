// MyPlayerData: a player's data record as kept on the backend — a flat map of text keys to text values,
// readable by every player — with typed getters. GameManager::myPlayerData holds the local player's copy
// (read once after login); PlayerObject::data and the friends lists hold other players' records.
//
// Before a record is loaded `data` is absent; every getter still answers (see the table in each comment).
// Getters never throw: a value that is not a decimal integer reads as 0 and is logged, since it can only
// come from a damaged or foreign record.
//
// Writes: the only write made here is the current time stored by GetLastFortuneTime on a record without
// it; it goes through the App's UserDataWriter (user_data_writer.h), which the session layer provides.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace td {

class MyPlayerData {
 public:
  using Values = std::map<std::string, std::string>;

  // Record keys.
  static inline const std::string TitleFirstLoginKey = "TitleFirstLogin";  // "1" once the initial values exist
  static inline const std::string TotalEarningsKey = "TotalEarnings";
  static inline const std::string GamesPlayedKey = "GamesPlayed";
  static inline const std::string TwoPlayerWinsKey = "TwoPlayerWins";
  static inline const std::string FourPlayerWinsKey = "FourPlayerWins";
  static inline const std::string PlayerName = "PlayerName";
  static inline const std::string CoinsKey = "Coins";
  // Pack lists: one item per bought pack, in order of purchase: ';' '\'' decimal index '\''.
  static inline const std::string ChatsKey = "Chats";
  static inline const std::string EmojiKey = "Emoji";
  // The item pack `index` adds to a pack list, and whether a list holds pack `index` (its decimal between
  // two apostrophes; the list is never parsed otherwise).
  static std::string packItem(int index) { return ";'" + std::to_string(index) + "'"; }
  static bool packListHolds(const std::string& list, int index) {
    return list.find("'" + std::to_string(index) + "'") != std::string::npos;
  }
  // Decimal index into the avatar table, or "fb" for the social-network picture.
  static inline const std::string AvatarIndexKey = "AvatarIndex";
  // Local date and time of the last free fortune-wheel spin, in 100 ns ticks since 0001-01-01, decimal.
  static inline const std::string FortuneWheelLastFreeKey = "FortuneWheelLastFreeTime";

  // No record loaded.
  MyPlayerData() = default;
  // A loaded record. With `myData` it is the local player's: GameManager::avatarMy and nameMy are taken
  // from it and "MY DATA LOADED" is logged. Needs the current App for that.
  explicit MyPlayerData(Values values, bool myData = false);

  bool loaded() const { return data.has_value(); }

  //                                   missing key       no record
  int GetCoins() const;                // 0                 0
  int GetTotalEarnings() const;        // 0                 0
  int GetPlayedGamesCount() const;     // 0                 -1
  int GetTwoPlayerWins() const;        // 0                 0
  int GetFourPlayerWins() const;       // 0                 0
  std::string GetAvatarIndex() const;  // ""                ""
  std::string GetChats() const;        // ""                ""
  std::string GetEmoji() const;        // "error"           "error"
  std::string GetPlayerName() const;   // "Error"           "Error"
  // The stored time; when there is none, the current local time in ticks, which is also written through
  // the App's UserDataWriter (a loaded copy only changes where it already holds the key, so the returned
  // time is fresh on every call until the record is loaded again).
  std::string GetLastFortuneTime();

  // The raw value of `key`, if the record is loaded and holds it.
  std::optional<std::string> value(const std::string& key) const;
  // Replaces the value of a key the loaded record already holds; returns false (and changes nothing) when
  // no record is loaded or it lacks the key. Used by the UserDataWriter for the local half of a write.
  bool replaceLoadedValue(const std::string& key, const std::string& value);

  // The record's values; absent until loaded.
  std::optional<Values> data;

 private:
  int intValue(const std::string& key, int missing, int notLoaded) const;
  std::string textValue(const std::string& key, const std::string& missing) const;
};

}  // namespace td
