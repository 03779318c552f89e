// PawnId: names one pawn of a Board — the side (one seat's place in the board's own numbering) and the pawn's
// index 0..3 in that side's pawn array, which is also the pawn index of move events.
#pragma once

#include <compare>

namespace td::board {

struct PawnId {
  int side = 0;
  int pawn = 0;
  friend auto operator<=>(const PawnId&, const PawnId&) = default;
};

}  // namespace td::board
