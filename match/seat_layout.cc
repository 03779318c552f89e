/*
 * Turns a list of ids into the agreed seat order, seat indices into screen positions, and a draw
 * number into a colour row and a board angle. screenPositionOfSeat builds on positionsInUse, and
 * nothing here keeps state.
 */
#include "match/seat_layout.h"

#include <algorithm>

namespace td::match {

int compareIds(const std::string& a, const std::string& b) {
  int c = a.compare(b);
  // compare may return any positive or negative number, while sortSeats tests for exactly 1, so
  // the result is brought to -1, 0 or 1.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<std::string> sortedIds(std::vector<std::string> ids) {
  sortSeats(ids, [](const std::string& s) -> const std::string& { return s; });
  return ids;
}

std::vector<int> positionsInUse(int seatCount, int myIndex, bool secondOnDiagonal) {
  switch (seatCount) {
    case 4: return {0, 1, 2, 3};
    case 3:
      if (myIndex == 1) return {0, 1, 3};
      if (myIndex == 2) return {0, 2, 3};
      return {0, 1, 2};
    case 2: return secondOnDiagonal ? std::vector<int>{0, 2} : std::vector<int>{0, 1};
    default: {
      std::vector<int> out;
      for (int i = 0; i < std::clamp(seatCount, 0, 4); ++i) out.push_back(i);
      return out;
    }
  }
}

std::vector<int> screenPositionOfSeat(int seatCount, int myIndex, bool secondOnDiagonal) {
  auto used = positionsInUse(seatCount, myIndex, secondOnDiagonal);
  std::vector<int> out(std::max(seatCount, 0), -1);
  if (seatCount <= 0) return out;
  // With 3 seats and myIndex 1, used is {0, 1, 3}: seat 1 gets position 0, seat 2 gets 1 and seat
  // 0 gets 3. With more than 4 seats, those left over keep -1.
  for (size_t k = 0; k < used.size(); ++k) out[(myIndex + k) % seatCount] = used[k];
  return out;
}

Color defaultSeatColor(SeatColor c) {
  switch (c) {
    case SeatColor::Red: return {250 / 255.0f, 12 / 255.0f, 12 / 255.0f, 1};
    case SeatColor::Blue: return {0, 86 / 255.0f, 1, 1};
    case SeatColor::Yellow: return {1, 163 / 255.0f, 0, 1};
    case SeatColor::Green: return {8 / 255.0f, 174 / 255.0f, 30 / 255.0f, 1};
  }
  return {};
}

std::array<SeatColor, 4> colorRow(int r) {
  using enum SeatColor;
  // Only the two low bits count, so a draw of 5 gives row 1. Each row is the one before moved on
  // by one position.
  switch (r & 3) {
    case 0: return {Yellow, Green, Red, Blue};
    case 1: return {Blue, Yellow, Green, Red};
    case 2: return {Red, Blue, Yellow, Green};
    default: return {Green, Red, Blue, Yellow};
  }
}

float boardAngle(int r) { return -90.0f * static_cast<float>(r & 3); }

}  // namespace td::match
