// Prizes of a table and what paying one writes into the local player's record. The stake s was taken from
// every human at the start; the first finisher gets a multiple of it back and, with three or four seats,
// the second gets the stake back:
//   seats 4: 3s and s;  3: 2s and s;  2: 2s and 0;  any other count: s and 0.
// Places 3 and 4 get nothing. Amounts are 64-bit so that a large stake or balance cannot wrap.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace td::match {

struct Prizes {
  int64_t first = 0;
  int64_t second = 0;
  friend bool operator==(const Prizes&, const Prizes&) = default;
};

Prizes prizesFor(int seatCount, int64_t stake);

// Table kinds as the match knows them (same values as the game's table type).
enum class TableKind { TwoPlayer = 0, FourPlayer = 1, Private = 2 };

// The record values a payout reads.
struct RecordCounts {
  int64_t coins = 0;
  int64_t totalEarnings = 0;
  int64_t twoPlayerWins = 0;
  int64_t fourPlayerWins = 0;
};

// Record keys written by the match.
inline constexpr const char* kCoinsKey = "Coins";
inline constexpr const char* kTotalEarningsKey = "TotalEarnings";
inline constexpr const char* kTwoPlayerWinsKey = "TwoPlayerWins";
inline constexpr const char* kFourPlayerWinsKey = "FourPlayerWins";
inline constexpr const char* kGamesPlayedKey = "GamesPlayed";

using RecordUpdate = std::vector<std::pair<std::string, std::string>>;

// The one record write for place `place` (1 = first): coins and total earnings plus the prize of the place,
// and for first place one more win on a two- or four-seat public table (a private table counts none).
// Place 2 is written even when its prize is 0 (the values are then unchanged); other places write nothing.
RecordUpdate payoutUpdate(int place, const Prizes& prizes, TableKind kind, const RecordCounts& now);

// The write at set-up: the stake taken and one more game played.
RecordUpdate stakeUpdate(int64_t stake, int64_t coinsNow, int64_t gamesPlayedNow);

}  // namespace td::match
