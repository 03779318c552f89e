// Seat order and screen positions: every device must agree on player indices, whatever order it got the
// ids in, and must put itself at the bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match/seat_layout.h"

namespace td::match {
namespace {

TEST(SeatLayout, EveryArrivalOrderGivesTheSameSeatOrder) {
  std::vector<std::string> ids = {"B7F2", "_BOT0", "a91c", "A91C"};
  std::sort(ids.begin(), ids.end());
  const auto expected = sortedIds(ids);
  EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end()));
  do {
    EXPECT_EQ(sortedIds(ids), expected);
  } while (std::next_permutation(ids.begin(), ids.end()));
}

TEST(SeatLayout, PositionsInUseAndSeatsAroundTheBoard) {
  struct Case {
    int seats, myIndex;
    bool diagonal;
    std::vector<int> used;     // in turn order from the local player
    std::vector<int> bySeat;   // screen position of player index 0..n-1
  };
  const std::vector<Case> cases = {
      {4, 0, true, {0, 1, 2, 3}, {0, 1, 2, 3}}, {4, 2, true, {0, 1, 2, 3}, {2, 3, 0, 1}},
      {4, 3, false, {0, 1, 2, 3}, {1, 2, 3, 0}}, {3, 0, true, {0, 1, 2}, {0, 1, 2}},
      {3, 1, true, {0, 1, 3}, {3, 0, 1}},       {3, 2, true, {0, 2, 3}, {2, 3, 0}},
      {2, 0, true, {0, 2}, {0, 2}},             {2, 1, true, {0, 2}, {2, 0}},
      {2, 1, false, {0, 1}, {1, 0}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(positionsInUse(c.seats, c.myIndex, c.diagonal), c.used) << c.seats << " seats, me " << c.myIndex;
    auto bySeat = screenPositionOfSeat(c.seats, c.myIndex, c.diagonal);
    EXPECT_EQ(bySeat, c.bySeat) << c.seats << " seats, me " << c.myIndex;
    EXPECT_EQ(bySeat[c.myIndex], 0);
  }
}

TEST(SeatLayout, WithThreeSeatsTheEmptyPlaceLiesBetweenSeatTwoAndSeatZeroOnEveryDevice) {
  for (int me = 0; me < 3; ++me) {
    auto bySeat = screenPositionOfSeat(3, me, true);
    // Going round the board (positions ascending), seat 2 is followed by the empty place, then seat 0.
    int empty = 6 - bySeat[0] - bySeat[1] - bySeat[2];
    EXPECT_EQ((bySeat[2] + 1) % 4, empty) << "me " << me;
    EXPECT_EQ((empty + 1) % 4, bySeat[0]) << "me " << me;
  }
}

TEST(SeatLayout, ColourRowsAndAngles) {
  using enum SeatColor;
  EXPECT_EQ(colorRow(0), (std::array<SeatColor, 4>{Yellow, Green, Red, Blue}));
  EXPECT_EQ(colorRow(1), (std::array<SeatColor, 4>{Blue, Yellow, Green, Red}));
  EXPECT_EQ(colorRow(2), (std::array<SeatColor, 4>{Red, Blue, Yellow, Green}));
  EXPECT_EQ(colorRow(3), (std::array<SeatColor, 4>{Green, Red, Blue, Yellow}));
  EXPECT_EQ(boardAngle(0), 0);
  EXPECT_EQ(boardAngle(3), -270);
  EXPECT_EQ(defaultSeatColor(Blue), (Color{0, 86 / 255.0f, 1, 1}));
}

}  // namespace
}  // namespace td::match
