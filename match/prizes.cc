/*
 * Computes prizes from the stake and turns results into record entries. The entries hold new
 * totals, not increments, so the caller must pass current counts and store what is returned.
 */
#include "match/prizes.h"

namespace td::match {

Prizes prizesFor(int seatCount, int64_t stake) {
  switch (seatCount) {
    // A stake of 100 pays 300 and 100 here, 200 and 100 with three seats.
    case 4: return {3 * stake, stake};
    case 3: return {2 * stake, stake};
    case 2: return {2 * stake, 0};
    default: return {stake, 0};
  }
}

// Places other than 1 and 2 give an empty update; a second prize of 0 still writes both entries,
// unchanged.
RecordUpdate payoutUpdate(int place, const Prizes& prizes, TableKind kind, const RecordCounts& now) {
  RecordUpdate out;
  if (place == 1) {
    out.emplace_back(kCoinsKey, std::to_string(now.coins + prizes.first));
    out.emplace_back(kTotalEarningsKey, std::to_string(now.totalEarnings + prizes.first));
    if (kind == TableKind::TwoPlayer) out.emplace_back(kTwoPlayerWinsKey, std::to_string(now.twoPlayerWins + 1));
    if (kind == TableKind::FourPlayer) out.emplace_back(kFourPlayerWinsKey, std::to_string(now.fourPlayerWins + 1));
  } else if (place == 2) {
    out.emplace_back(kCoinsKey, std::to_string(now.coins + prizes.second));
    out.emplace_back(kTotalEarningsKey, std::to_string(now.totalEarnings + prizes.second));
  }
  return out;
}

RecordUpdate stakeUpdate(int64_t stake, int64_t coinsNow, int64_t gamesPlayedNow) {
  return {{kCoinsKey, std::to_string(coinsNow - stake)}, {kGamesPlayedKey, std::to_string(gamesPlayedNow + 1)}};
}

}  // namespace td::match
