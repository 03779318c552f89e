/*
 * Paints the board in layers: background, corner blocks, white track, coloured cells, stars,
 * centre. Cell numbers and pawn spots come from board_layout.h, and Grid turns them into pixels,
 * so a picture stays in step with code that places pawns by the same functions. paintTile reuses
 * paintCell and paintStar on a grid of a single cell, which makes a loose tile look like one on
 * the board.
 */
#include "platform/render/board_art.h"

#include <algorithm>
#include <vector>

#include "platform/render/art_names.h"
#include "platform/render/board_layout.h"
#include "platform/render/shape_painter.h"

namespace td::art {

namespace {
const Color kCream = Color::rgb(0xFFFBF2);
const Color kLine = Color::rgb(0xC7CCD6);
const Color kStarGrey = Color::rgb(0xA3AAB8);

// Picture pixels have y down. Columns and rows may be fractional: x(7.5) is the middle of the
// board. At size 600 a cell is 40 pixels and pixel({-180, -180}) gives {120, 480}.
struct Grid {
  float origin;  // pixel of the grid's left and top edge
  float cell;    // pixel width of a cell
  float size;    // pixel width of the picture
  float x(float col) const { return origin + col * cell; }
  float y(float row) const { return origin + row * cell; }
  // A board offset (y up, from the centre) as a picture pixel.
  Vec2 pixel(Vec2 offset) const { return {size / 2 + offset.x, size / 2 - offset.y}; }
};

void paintCell(Painter& p, const Grid& g, Cell c, Color fill) {
  const float inset = g.cell * 0.035f;
  const float x0 = g.x(c.col), y0 = g.y(c.row);
  // The line colour fills the whole cell and the inset box leaves a border of it, so two
  // neighbours together form a line of 0.07 cells, 2.8 pixels for a 40 pixel cell.
  p.fill(shape::roundedBox(x0, y0, x0 + g.cell, y0 + g.cell, 0), kLine);
  p.fill(shape::roundedBox(x0 + inset, y0 + inset, x0 + g.cell - inset, y0 + g.cell - inset, g.cell * 0.12f),
         Paint::linear({x0, y0}, shade(fill, 1.06f), {x0, y0 + g.cell}, shade(fill, 0.96f)));
}

void paintStar(Painter& p, const Grid& g, Cell c, Color color) {
  const Vec2 centre{g.x(c.col + 0.5f), g.y(c.row + 0.5f)};
  p.fill(shape::star(centre, g.cell * 0.36f, g.cell * 0.16f, 5), color);
}

void paintCorner(Painter& p, const Grid& g, int corner) {
  static constexpr int col0[4] = {0, 0, 9, 9};
  static constexpr int row0[4] = {9, 0, 0, 9};
  const Color base = seatColor(cornerColour(corner));
  const float x0 = g.x(col0[corner]), y0 = g.y(row0[corner]);
  const float side = 6 * g.cell;
  p.fill(shape::roundedBox(x0, y0, x0 + side, y0 + side, g.cell * 0.25f),
         Paint::linear({x0, y0}, shade(base, 1.12f), {x0 + side, y0 + side}, shade(base, 0.88f)));
  // The base: a white rounded square with a soft shadow and four pawn spots.
  const float bx0 = x0 + g.cell * 0.75f, by0 = y0 + g.cell * 0.75f, bx1 = x0 + side - g.cell * 0.75f,
              by1 = y0 + side - g.cell * 0.75f;
  p.fill(shape::roundedBox(bx0, by0 + g.cell * 0.08f, bx1, by1 + g.cell * 0.08f, g.cell * 0.5f),
         withAlpha(Color::rgb(0x000000), 0.25f), g.cell * 0.15f);
  p.fill(shape::roundedBox(bx0, by0, bx1, by1, g.cell * 0.5f),
         Paint::linear({bx0, by0}, Color::rgb(0xFFFFFF), {bx0, by1}, Color::rgb(0xEEF0F5)));
  for (int k = 0; k < 4; ++k) {
    // baseSpot needs the full picture width as board size. At 600, corner 0 and k = 0 give the
    // offset {-230, -130}, which is pixel {70, 430}.
    const Vec2 c = g.pixel(baseSpot(corner, k, g.size));
    const float r = g.cell * 0.6f;
    p.fill(shape::circle({c.x, c.y + g.cell * 0.05f}, r), withAlpha(shade(base, 0.6f), 0.35f), g.cell * 0.08f);
    p.fill(shape::circle(c, r), Paint::radial({c.x - r * 0.3f, c.y - r * 0.3f}, r * 1.4f, shade(base, 1.25f), base));
    // The gradient runs from dark at the top to light at the bottom, which makes the inner disc
    // look sunk into the outer one.
    p.fill(shape::circle(c, r * 0.62f), Paint::linear({c.x, c.y - r}, shade(base, 0.82f), {c.x, c.y + r}, shade(base, 1.1f)));
  }
}

void paintCentre(Painter& p, const Grid& g) {
  const Vec2 c{g.x(7.5f), g.y(7.5f)};
  const float l = g.x(6), r = g.x(9), t = g.y(6), b = g.y(9);
  // Each corner's triangle faces its home cell: corner 0 below, 1 left, 2 above, 3 right.
  const std::vector<Vec2> tris[4] = {{{l, b}, c, {r, b}}, {{l, t}, c, {l, b}}, {{l, t}, {r, t}, c}, {{r, t}, {r, b}, c}};
  p.fill(shape::roundedBox(l, t, r, b, 0), Color::rgb(0xFFFFFF));
  for (int i = 0; i < 4; ++i) {
    const Color base = seatColor(cornerColour(i));
    // The centroid is also the centre of the home cell: for corner 0 it is column 7.5, row (9 +
    // 7.5 + 9) / 3 = 8.5, the middle of cell {7, 8}. Shrinking the triangles lets the white below
    // show as dividing lines.
    const Vec2 mid{(tris[i][0].x + tris[i][1].x + tris[i][2].x) / 3, (tris[i][0].y + tris[i][1].y + tris[i][2].y) / 3};
    p.fill(shape::offset(shape::polygon(tris[i]), -g.cell * 0.04f),
           Paint::radial(mid, g.cell * 1.6f, shade(base, 1.15f), shade(base, 0.9f)));
  }
  p.fill(shape::circle(c, g.cell * 0.42f), Color::rgb(0xFFFFFF));
  p.fill(shape::star(c, g.cell * 0.32f, g.cell * 0.14f, 5), Color::rgb(0xFFC107));
}
}  // namespace

Raster paintBoard(int size) {
  Raster r(size, size);
  Painter p(r);
  const float s = static_cast<float>(size);
  const Grid g{s * (1 - kBoardGridFraction) / 2, s * kBoardGridFraction / kBoardCells, s};
  p.fill(shape::roundedBox(0, 0, s, s, g.cell * 0.25f), kCream);
  for (int c = 0; c < 4; ++c) paintCorner(p, g, c);
  // Track: plain cells, then the coloured start cells and home columns, then the stars.
  for (int i = 0; i < kTrackLength; ++i) paintCell(p, g, trackCell(i), Color::rgb(0xFFFFFF));
  // Start cells are part of the track, so their colour must come after the white pass or it would
  // be painted over.
  for (int c = 0; c < 4; ++c) {
    const Color colour = seatColor(cornerColour(c));
    paintCell(p, g, trackCell(startTrackIndex(c)), colour);
    for (int k = 0; k < kHomeColumnLength; ++k) paintCell(p, g, homeColumnCell(c, k), colour);
  }
  // Multiples of 13 are the coloured start cells and get a white star; 8, 21, 34 and 47 are white
  // cells and need the grey one.
  for (int i : safeTrackIndices()) paintStar(p, g, trackCell(i), i % 13 == 0 ? Color::rgb(0xFFFFFF) : kStarGrey);
  paintCentre(p, g);
  return r;
}

Raster paintTile(int size, int kind) {
  Raster r(size, size);
  Painter p(r);
  const Grid g{0, static_cast<float>(size), static_cast<float>(size)};
  // kind is a seat colour here, not a corner number, so it does not go through cornerColour.
  // Values outside 0 to 3 give a white tile.
  const Color fill = kind >= 0 && kind < 4 ? seatColor(kind) : Color::rgb(0xFFFFFF);
  paintCell(p, g, {0, 0}, fill);
  if (kind == 4) paintStar(p, g, {0, 0}, kStarGrey);
  return r;
}

}  // namespace td::art
