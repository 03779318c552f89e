#include "platform/render/board_layout.h"

#include <vector>

namespace td::art {

namespace {
const std::vector<Cell>& track() {
  static const std::vector<Cell> cells = [] {
    std::vector<Cell> t;
    for (int c = 1; c <= 5; ++c) t.push_back({c, 6});      // red's arm, top row, rightwards
    for (int r = 5; r >= 0; --r) t.push_back({6, r});      // top arm, left column, upwards
    t.push_back({7, 0});
    for (int r = 0; r <= 5; ++r) t.push_back({8, r});      // top arm, right column, downwards
    for (int c = 9; c <= 14; ++c) t.push_back({c, 6});     // right arm, top row, rightwards
    t.push_back({14, 7});
    for (int c = 14; c >= 9; --c) t.push_back({c, 8});     // right arm, bottom row, leftwards
    for (int r = 9; r <= 14; ++r) t.push_back({8, r});     // bottom arm, right column, downwards
    t.push_back({7, 14});
    for (int r = 14; r >= 9; --r) t.push_back({6, r});     // bottom arm, left column, upwards
    for (int c = 5; c >= 0; --c) t.push_back({c, 8});      // left arm, bottom row, leftwards
    t.push_back({0, 7});
    t.push_back({0, 6});
    return t;
  }();
  return cells;
}
int wrap4(int c) { return ((c % 4) + 4) % 4; }
}  // namespace

Cell trackCell(int index) { return track()[((index % kTrackLength) + kTrackLength) % kTrackLength]; }

int startTrackIndex(int colour) { return 13 * wrap4(colour); }

std::array<int, 8> safeTrackIndices() { return {0, 8, 13, 21, 26, 34, 39, 47}; }

Cell homeColumnCell(int colour, int k) {
  k = k < 0 ? 0 : (k > 4 ? 4 : k);
  switch (wrap4(colour)) {
    case 0: return {1 + k, 7};
    case 1: return {7, 1 + k};
    case 2: return {13 - k, 7};
    default: return {7, 13 - k};
  }
}

float cellSize(float boardSize) { return boardSize * kBoardGridFraction / kBoardCells; }

Vec2 cellCentre(Cell cell, float boardSize) {
  const float s = cellSize(boardSize);
  return {(cell.col + 0.5f - kBoardCells / 2.0f) * s, (kBoardCells / 2.0f - cell.row - 0.5f) * s};
}

Vec2 homeCentre(int colour, float boardSize) {
  // Centroid of the triangle between the board's centre and the centre square's side facing the seat's arm.
  const float s = cellSize(boardSize);
  const float d = 1.5f * s * 2.0f / 3.0f;
  switch (wrap4(colour)) {
    case 0: return {-d, 0};
    case 1: return {0, d};
    case 2: return {d, 0};
    default: return {0, -d};
  }
}

Vec2 baseSpot(int colour, int k, float boardSize) {
  const float s = cellSize(boardSize);
  // Corner origin (top-left cell of the 6 x 6 corner) in cells; spots at (2, 2), (4, 2), (2, 4), (4, 4).
  static constexpr int originCol[4] = {0, 9, 9, 0};
  static constexpr int originRow[4] = {0, 0, 9, 9};
  const int c = wrap4(colour);
  const float col = originCol[c] + (k % 2 ? 4.0f : 2.0f);
  const float row = originRow[c] + ((k / 2) % 2 ? 4.0f : 2.0f);
  return {(col - kBoardCells / 2.0f) * s, (kBoardCells / 2.0f - row) * s};
}

}  // namespace td::art
