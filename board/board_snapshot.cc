/*
 * Writes a board state as short text and digests that text, so a difference the text leaves out
 * cannot change the hash.
 */
#include "board/board_snapshot.h"

#include <fmt/format.h>

namespace td::board {

std::string BoardSnapshot::text() const {
  std::string out;
  int seat = -1;
  for (const PawnSnapshot& p : pawns) {
    // Pawns must come grouped by seat: seats 0, 1, 0 would give three groups.
    if (p.seat != seat) {
      seat = p.seat;
      if (!out.empty()) out += ' ';
      // A seat past the end of canEnterHome counts as closed.
      const bool open = seat < static_cast<int>(canEnterHome.size()) && canEnterHome[seat];
      out += fmt::format("{}{}:", seat, open ? "+" : "");
    } else {
      out += ',';
    }
    out += std::to_string(p.position);
    if (p.partner >= 0) out += fmt::format("j{}", p.partner);
  }
  return out;
}

uint64_t BoardSnapshot::hash() const {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : text()) {
    h ^= ch;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace td::board
