// Where things are on the generated board picture ("board"), in the board's own numbering (the one of
// board/board_geometry.h, which places the square objects): a 15 x 15 grid filling the picture, cells named
// (column, row) with row 0 at the top. Positions are offsets from the board's centre (y up) for a board
// object `boardSize` units wide: give a child of the board this anchoredPosition.
//
// Corners: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; corner c is corner 0 turned c quarter
// turns clockwise. Corner c's route: its start cell (trackCell(13 c)), clockwise round the common track of 52
// cells, its home column of 5 cells and its home cell in the centre. Stars mark the protected cells: the
// start cells and the cells 8 steps after them. The unturned picture colours the corners yellow, green, red
// and blue (cornerColour); the match turns the whole picture in quarter turns to deal the colours.
#pragma once

#include <array>

#include "platform/engine/math.h"

namespace td::art {

inline constexpr int kBoardCells = 15;
inline constexpr int kTrackLength = 52;
inline constexpr int kHomeColumnLength = 5;
inline constexpr float kBoardGridFraction = 1.0f;

struct Cell {
  int col = 0, row = 0;
  friend bool operator==(Cell, Cell) = default;
};

// Track cell i (taken modulo 52), clockwise from corner 0's start cell.
Cell trackCell(int index);
// Index on the track of corner c's start cell: 13 c.
int startTrackIndex(int corner);
// The track indices drawn with a star (starts and the cells 8 steps after them), ascending.
std::array<int, 8> safeTrackIndices();
// Cell k (0 nearest the track .. 4 nearest the centre) of corner c's home column.
Cell homeColumnCell(int corner, int k);
// Corner c's home cell, next to the centre.
Cell homeCell(int corner);
// The seat colour (art_names.h numbering: 0 red, 1 green, 2 yellow, 3 blue) of corner c in the unturned picture.
int cornerColour(int corner);

float cellSize(float boardSize);
// Offset from the board's centre (y up) of the centre of `cell`.
Vec2 cellCentre(Cell cell, float boardSize);
// Spot k (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right of the base) of corner c's base.
Vec2 baseSpot(int corner, int k, float boardSize);

}  // namespace td::art
