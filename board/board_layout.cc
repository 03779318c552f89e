/*
 * Checks a board's routes in two passes: each corner's path by itself, then each home stretch
 * against the other corners' paths.
 */
#include "board/board_layout.h"

#include <fmt/format.h>

#include <set>

namespace td::board {

bool BoardLayout::is_ok(std::string* why) const {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  const int n = squareCount();
  std::array<std::set<int>, kCorners> stretch;  // home-stretch squares of each corner
  for (int c = 0; c < kCorners; ++c) {
    std::set<int> seen;
    for (int k = 0; k < kPathLength; ++k) {
      const int sq = paths[c][k];
      // This must precede the isProtected lookup below, which has no bounds check; with no
      // squares, n is 0 and the first entry already fails.
      if (sq < 0 || sq >= n) return fail(fmt::format("corner {} path entry {} names square {}", c, k, sq));
      if (!seen.insert(sq).second) return fail(fmt::format("corner {} visits square {} twice", c, sq));
      // 57 - 6 = 51, so entries 51 to 56 are collected.
      if (k >= kPathLength - kHomeStretch) stretch[c].insert(sq);
    }
    if (!isProtected[paths[c][kHomeIndex]]) return fail(fmt::format("home square of corner {} is not protected", c));
  }
  for (int c = 0; c < kCorners; ++c)
    for (int other = 0; other < kCorners; ++other)
      if (other != c)
        for (int sq : paths[other])
          if (stretch[c].count(sq))
            return fail(fmt::format("square {} of corner {}'s home stretch is on corner {}'s path", sq, c, other));
  return true;
}

}  // namespace td::board
