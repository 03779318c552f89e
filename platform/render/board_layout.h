// Where things are on the generated board picture ("board"), so that scene builders can put square objects,
// pawns and bases exactly on what the picture shows. The picture is square; its 15 x 15 grid of cells fills
// kBoardGridFraction of its width, centred. Cells are named (column, row) with row 0 at the top of the
// picture. Positions returned are offsets from the board's centre in the board object's own units (y up),
// for a board object of width `boardSize`: give a child of the board this anchoredPosition.
//
// Corners clockwise from the top left: red (0), green (1), yellow (2), blue (3). Each seat's route runs
// clockwise: its start cell (trackCell(startTrackIndex(c))), around the common track of 52 cells, into its
// home column of 5 cells and its home triangle in the centre. Protected cells drawn with a star: the four
// start cells and the four cells 8 steps after them.
#pragma once

#include <array>

#include "platform/engine/math.h"

namespace td::art {

inline constexpr int kBoardCells = 15;
inline constexpr int kTrackLength = 52;
inline constexpr int kHomeColumnLength = 5;
inline constexpr float kBoardGridFraction = 0.96f;

struct Cell {
  int col = 0, row = 0;
  friend bool operator==(Cell, Cell) = default;
};

// Track cell i (0..51, taken modulo 52), clockwise from red's start cell.
Cell trackCell(int index);
// Index on the track of seat colour c's start cell: 13 * c.
int startTrackIndex(int colour);
// The track indices drawn with a star (starts and the cells 8 steps after them), ascending.
std::array<int, 8> safeTrackIndices();
// Cell k (0 nearest the track .. 4 nearest the centre) of seat colour c's home column.
Cell homeColumnCell(int colour, int k);

// Offset from the board's centre (y up) of the centre of `cell`.
Vec2 cellCentre(Cell cell, float boardSize);
// Width of one cell.
float cellSize(float boardSize);
// The centre of seat colour c's home triangle (where finished pawns stand).
Vec2 homeCentre(int colour, float boardSize);
// Spot k (0..3) of seat colour c's base, where its pawns wait.
Vec2 baseSpot(int colour, int k, float boardSize);

}  // namespace td::art
