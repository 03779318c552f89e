// The standard board: a 15 x 15 grid whose cross-shaped track of 52 shared squares runs clockwise around a
// 3 x 3 centre, with a base in each 6 x 6 corner, a private column of 5 squares per corner and a home square
// per corner in the centre. Here are its square ids, its routes and protected squares (standardLayout), and
// where every square and base spot lies in reference units.
//
// Square ids:
//   0..51     the track, clockwise; id 13 c is the start square of corner c, 13 c + 8 its star square
//   52..71    the columns: 52 + 5 c + k is entry 51 + k of corner c's path (k = 0..4)
//   72..75    the home squares: 72 + c for corner c
// Protected: the four start squares, the four star squares and the four home squares.
//
// Corners: corner 0's base is the bottom-left block and its column the bottom arm; corner c is corner 0 turned
// c quarter turns clockwise (1: top-left, 2: top-right, 3: bottom-right), so pawns leaving corner c's start
// reach corner c + 1's arm first. Corner p is the place of screen position p.
//
// Positions: relative to the board's centre, x to the right and y up, with kCellSize units per grid cell
// (the board picture is kBoardSize units wide).
#pragma once

#include <compare>

#include "board/board_layout.h"
#include "platform/engine/math.h"

namespace td::board {

inline constexpr int kGridCells = 15;
inline constexpr int kTrackSquares = 52;
inline constexpr int kColumnSquares = 5;
inline constexpr int kFirstColumnSquare = kTrackSquares;                                 // 52
inline constexpr int kFirstHomeSquare = kFirstColumnSquare + kCorners * kColumnSquares;  // 72
inline constexpr int kSquareCount = kFirstHomeSquare + kCorners;                         // 76
inline constexpr int kTrackShiftPerCorner = 13;  // track squares between two corners' start squares
inline constexpr int kStarOffset = 8;            // a corner's star square, counted from its start square
inline constexpr float kCellSize = 46;
inline constexpr float kBoardSize = kCellSize * kGridCells;  // 690

// The standard layout (made once).
const BoardLayout& standardLayout();

// Square id of path entry `pathIndex` (0..kPathLength - 1) of `corner`.
int standardPathSquare(int corner, int pathIndex);

// The grid cell of a square: column and row, row 0 at the top.
struct Cell {
  int col = 0, row = 0;
  friend auto operator<=>(Cell, Cell) = default;
};
Cell squareCell(int square);

// Centre of a square, in reference units relative to the board's centre.
Vec2 squarePosition(int square);
// The spot of pawn `pawn` (0..3) of `corner` in its base.
Vec2 baseSpot(int corner, int pawn);

}  // namespace td::board
