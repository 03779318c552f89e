#include "platform/render/board_layout.h"

namespace td::art {

namespace {
// Corner 0's quarter of the track, from its start up the bottom arm and round the left arm's end; the other
// quarters are this one turned clockwise.
constexpr Cell kFirstQuarter[13] = {{6, 13}, {6, 12}, {6, 11}, {6, 10}, {6, 9}, {5, 8}, {4, 8},
                                    {3, 8},  {2, 8},  {1, 8},  {0, 8},  {0, 7}, {0, 6}};
constexpr Cell kColumn0[kHomeColumnLength] = {{7, 13}, {7, 12}, {7, 11}, {7, 10}, {7, 9}};
constexpr Cell kHome0{7, 8};

int wrap4(int c) { return ((c % 4) + 4) % 4; }

Cell turn(Cell c, int quarters) {
  for (int i = 0; i < wrap4(quarters); ++i) c = {kBoardCells - 1 - c.row, c.col};
  return c;
}
Vec2 turn(Vec2 v, int quarters) {
  for (int i = 0; i < wrap4(quarters); ++i) v = {v.y, -v.x};
  return v;
}
}  // namespace

Cell trackCell(int index) {
  const int i = ((index % kTrackLength) + kTrackLength) % kTrackLength;
  return turn(kFirstQuarter[i % 13], i / 13);
}

int startTrackIndex(int corner) { return 13 * wrap4(corner); }

std::array<int, 8> safeTrackIndices() { return {0, 8, 13, 21, 26, 34, 39, 47}; }

Cell homeColumnCell(int corner, int k) {
  k = k < 0 ? 0 : (k > 4 ? 4 : k);
  return turn(kColumn0[k], corner);
}

Cell homeCell(int corner) { return turn(kHome0, corner); }

int cornerColour(int corner) {
  static constexpr int colours[4] = {2, 1, 0, 3};  // yellow, green, red, blue
  return colours[wrap4(corner)];
}

float cellSize(float boardSize) { return boardSize * kBoardGridFraction / kBoardCells; }

Vec2 cellCentre(Cell cell, float boardSize) {
  const float s = cellSize(boardSize);
  const float centre = (kBoardCells - 1) / 2.0f;
  return {(cell.col - centre) * s, (centre - cell.row) * s};
}

Vec2 baseSpot(int corner, int k, float boardSize) {
  // Corner 0's base block is centred 4.5 cells left of and below the board's centre; spots 1.25 cells from it.
  const float s = cellSize(boardSize);
  const float d = 1.25f * s;
  const Vec2 offsets[4] = {{-d, d}, {d, d}, {-d, -d}, {d, -d}};
  return turn(Vec2{-4.5f * s, -4.5f * s} + offsets[k & 3], corner);
}

}  // namespace td::art
