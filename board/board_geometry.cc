#include "board/board_geometry.h"

#include <cassert>

namespace td::board {

namespace {

// The first quarter of the track, from corner 0's start square up its arm and round the left arm's end;
// the other quarters are this one turned clockwise.
constexpr Cell kFirstQuarter[kTrackShiftPerCorner] = {{6, 13}, {6, 12}, {6, 11}, {6, 10}, {6, 9}, {5, 8}, {4, 8},
                                                      {3, 8},  {2, 8},  {1, 8},  {0, 8},  {0, 7}, {0, 6}};
constexpr Cell kColumn0[kColumnSquares] = {{7, 13}, {7, 12}, {7, 11}, {7, 10}, {7, 9}};
constexpr Cell kHome0 = {7, 8};

// A quarter turn clockwise as seen on screen (rows grow downwards).
Cell turn(Cell c, int quarters) {
  for (int i = 0; i < ((quarters % 4) + 4) % 4; ++i) c = {kGridCells - 1 - c.row, c.col};
  return c;
}

// A quarter turn clockwise in reference units (y grows upwards).
Vec2 turn(Vec2 v, int quarters) {
  for (int i = 0; i < ((quarters % 4) + 4) % 4; ++i) v = {v.y, -v.x};
  return v;
}

BoardLayout makeStandard() {
  BoardLayout layout;
  layout.isProtected.assign(kSquareCount, false);
  for (int c = 0; c < kCorners; ++c) {
    layout.isProtected[kTrackShiftPerCorner * c] = true;                // start square
    layout.isProtected[kTrackShiftPerCorner * c + kStarOffset] = true;  // star square
    layout.isProtected[kFirstHomeSquare + c] = true;                    // home square
    for (int k = 0; k < kPathLength; ++k) layout.paths[c][k] = standardPathSquare(c, k);
  }
  return layout;
}

}  // namespace

const BoardLayout& standardLayout() {
  static const BoardLayout layout = makeStandard();
  return layout;
}

int standardPathSquare(int corner, int pathIndex) {
  assert(corner >= 0 && corner < kCorners && pathIndex >= 0 && pathIndex < kPathLength);
  if (pathIndex <= kLastTrackIndex) return (kTrackShiftPerCorner * corner + pathIndex) % kTrackSquares;
  if (pathIndex < kHomeIndex) return kFirstColumnSquare + kColumnSquares * corner + (pathIndex - kLastTrackIndex - 1);
  return kFirstHomeSquare + corner;
}

Cell squareCell(int square) {
  assert(square >= 0 && square < kSquareCount);
  if (square < kTrackSquares) return turn(kFirstQuarter[square % kTrackShiftPerCorner], square / kTrackShiftPerCorner);
  if (square < kFirstHomeSquare) {
    const int k = square - kFirstColumnSquare;
    return turn(kColumn0[k % kColumnSquares], k / kColumnSquares);
  }
  return turn(kHome0, square - kFirstHomeSquare);
}

Vec2 squarePosition(int square) {
  const Cell c = squareCell(square);
  const float centre = (kGridCells - 1) / 2.0f;  // 7
  return {(c.col - centre) * kCellSize, (centre - c.row) * kCellSize};
}

Vec2 baseSpot(int corner, int pawn) {
  // Corner 0's base block spans columns 0..5 and rows 9..14: its centre is 4.5 cells left of and below the
  // board's centre; the four spots sit 1.25 cells from it, pawn 0 top-left, 1 top-right, 2 and 3 below.
  const float centre = -4.5f * kCellSize;
  const float d = 1.25f * kCellSize;
  const Vec2 offsets[kPawnsPerSide] = {{-d, d}, {d, d}, {-d, -d}, {d, -d}};
  const Vec2 spot = Vec2{centre, centre} + offsets[pawn & 3];
  return turn(spot, corner);
}

}  // namespace td::board
