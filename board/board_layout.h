// BoardLayout: the structure of a board as the rules read it — how many square places there are, which of
// them are protected, and the route (path) of each corner's pawns as square ids. It holds no positions on
// screen and no pawns; the standard 15 x 15 board is board_geometry.h's standardLayout(), and a match scene
// carries the same ids on its square objects.
//
// Route contract (checked by is_ok): every path has kPathLength entries; entry 0 is the corner's start square,
// the last entry its home square, and the last kHomeStretch entries (the home stretch) belong to that corner
// alone; the squares before the home stretch lie on the common track, shared with the other corners' routes.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace td::board {

inline constexpr int kCorners = 4;                  // places for seats around the board
inline constexpr int kPawnsPerSide = 4;             // pawns of one seat
inline constexpr int kPathLength = 57;              // L: start square, 50 more track squares, 5 column squares, home
inline constexpr int kHomeIndex = kPathLength - 1;  // L - 1: a pawn here has finished
inline constexpr int kHomeStretch = 6;              // last six path entries: column squares and home
inline constexpr int kLastTrackIndex = kPathLength - 7;  // L - 7: the square before the home stretch

struct BoardLayout {
  std::vector<bool> isProtected;                               // by square id; its size is the square count
  std::array<std::array<int, kPathLength>, kCorners> paths{};  // square id of each path entry, per corner

  int squareCount() const { return static_cast<int>(isProtected.size()); }
  // Whether the route contract above holds; `why` (when given) names the first breach.
  bool is_ok(std::string* why = nullptr) const;
};

}  // namespace td::board
