// Where the seats of a match go: the one seat order every device agrees on, the screen positions around
// the board on one device (position 0, the bottom, is always the local player's), and the colour row and
// board angle that one device draws. Pure functions; the turn manager applies them to the scene.
//
// Seat order: every device builds its list of ids in its own order (local player first), then sorts it
// with the same comparison, so a seat's position in the sorted list, its player index, is the same
// everywhere. The comparison is ordinal (byte by byte): it does not depend on a device's language.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace td::match {

// -1, 0 or 1 as the ordinal comparison of a with b.
int compareIds(const std::string& a, const std::string& b);

// The sort of the match set-up: n passes; in each, neighbours j-1 and j swap when the id of j-1 sorts
// after the id of j. `seats` is reordered in place; equal ids keep their order.
template <class T, class IdOf>
void sortSeats(std::vector<T>& seats, IdOf idOf) {
  const size_t n = seats.size();
  for (size_t pass = 0; pass < n; ++pass)
    for (size_t j = 1; j < n; ++j)
      if (compareIds(idOf(seats[j - 1]), idOf(seats[j])) == 1) std::swap(seats[j - 1], seats[j]);
}
std::vector<std::string> sortedIds(std::vector<std::string> ids);

// Screen positions in use, in turn order starting from the local player (who is at position 0).
//   4 seats: 0,1,2,3;  3 seats: myIndex 0 -> 0,1,2; 1 -> 0,1,3; 2 -> 0,2,3;
//   2 seats: 0,2 when the opponent sits opposite (secondOnDiagonal), else 0,1.
// Any other count uses the first `seatCount` positions (at most 4).
std::vector<int> positionsInUse(int seatCount, int myIndex, bool secondOnDiagonal);

// Screen position of every player index: seat (myIndex + k) mod n takes the k-th position in use.
std::vector<int> screenPositionOfSeat(int seatCount, int myIndex, bool secondOnDiagonal);

enum class SeatColor { Red, Green, Blue, Yellow };

// Default opaque colours of the four seat colours.
Color defaultSeatColor(SeatColor c);

// The colour of screen positions 0..3 for the draw r (0..3), and the board's angle in degrees about z.
std::array<SeatColor, 4> colorRow(int r);
float boardAngle(int r);

}  // namespace td::match
