// The prize table and the record writes of a payout.
#include <gtest/gtest.h>

#include <vector>

#include "match/prizes.h"

namespace td::match {
namespace {

// Checks how seat count and stake set the prizes for first and second place, then which record
// values a payout or a stake writes. prizesFor feeds payoutUpdate, so a change to the prize table
// also shows in the payout cases. Updates hold new totals as decimal text, not differences.
TEST(Prizes, TableBySeatCount) {
  struct Case {
    int seats;
    int64_t stake;
    Prizes expected;
  };
  // Four seats at 1000 pay 3000 and 1000, and two at 500 pay 1000 and nothing. Seat counts of 1
  // and 5 fall back to the stake itself for first place. The last row needs 64 bits, as
  // 3,000,000,000 exceeds int32_t.
  const std::vector<Case> cases = {{4, 1000, {3000, 1000}}, {3, 1000, {2000, 1000}}, {2, 500, {1000, 0}},
                                   {1, 700, {700, 0}},      {5, 700, {700, 0}},        {4, 15000000, {45000000, 15000000}},
                                   {4, 1'000'000'000, {3'000'000'000, 1'000'000'000}}};
  for (auto& c : cases) EXPECT_EQ(prizesFor(c.seats, c.stake), c.expected) << c.seats << " seats";
}

using U = RecordUpdate;

TEST(Prizes, PayoutWritesByPlaceAndTable) {
  // In order: coins, total earnings, two-player wins, four-player wins.
  const RecordCounts now{5000, 20000, 7, 9};
  struct Case {
    const char* what;
    int seats, place;
    TableKind kind;
    U expected;
  };
  // Second of two wins 0 yet still writes unchanged totals, while third and fourth write nothing.
  // Private tables pay out but count no win.
  const std::vector<Case> cases = {
      {"two seats, first", 2, 1, TableKind::TwoPlayer, {{"Coins", "6000"}, {"TotalEarnings", "21000"}, {"TwoPlayerWins", "8"}}},
      {"two seats, second", 2, 2, TableKind::TwoPlayer, {{"Coins", "5000"}, {"TotalEarnings", "20000"}}},
      {"four seats, first", 4, 1, TableKind::FourPlayer, {{"Coins", "8000"}, {"TotalEarnings", "23000"}, {"FourPlayerWins", "10"}}},
      {"four seats, second", 4, 2, TableKind::FourPlayer, {{"Coins", "6000"}, {"TotalEarnings", "21000"}}},
      {"four seats, third", 4, 3, TableKind::FourPlayer, {}},
      {"four seats, fourth", 4, 4, TableKind::FourPlayer, {}},
      {"private three, first", 3, 1, TableKind::Private, {{"Coins", "7000"}, {"TotalEarnings", "22000"}}},
      {"private three, second", 3, 2, TableKind::Private, {{"Coins", "6000"}, {"TotalEarnings", "21000"}}},
      {"private four, first", 4, 1, TableKind::Private, {{"Coins", "8000"}, {"TotalEarnings", "23000"}}},
      {"private two, first", 2, 1, TableKind::Private, {{"Coins", "7000"}, {"TotalEarnings", "22000"}}},
  };
  for (auto& c : cases) {
    // Only the two-player table uses 500, giving 5000 + 1000 = 6000; the private pair keeps 1000
    // and reaches 7000.
    const int64_t stake = c.seats == 2 && c.kind == TableKind::TwoPlayer ? 500 : 1000;
    EXPECT_EQ(payoutUpdate(c.place, prizesFor(c.seats, stake), c.kind, now), c.expected) << c.what;
  }
}

TEST(Prizes, StakeIsTakenAndTheGameCounted) {
  EXPECT_EQ(stakeUpdate(500, 1200, 3), (U{{"Coins", "700"}, {"GamesPlayed", "4"}}));
  // A balance below the stake goes negative rather than wrapping.
  EXPECT_EQ(stakeUpdate(3'000'000'000, 100, 0), (U{{"Coins", "-2999999900"}, {"GamesPlayed", "1"}}));
}

}  // namespace
}  // namespace td::match
