/*
 * Paints the pawn, dice and highlight pictures from vector shapes. Each painter starts from a
 * transparent square raster, lays shapes on it from the back layer to the front and returns it by
 * value. Lengths are fractions of the side, so a picture keeps its proportions at different sizes.
 * The painters that take a colour number look up the seat colour and hand over to the ones that
 * take a base colour. The pair is composed from a finished single pin, and the still and the
 * rolling die share one drawing routine.
 */
#include "platform/render/piece_art.h"

#include <algorithm>
#include <cmath>

#include "platform/render/art_names.h"
#include "platform/render/shape_painter.h"

namespace td::art {

namespace {
// The pin's outline in a square of side s: a round head, a bell-shaped body and a wide foot.
Shape pawnSilhouette(float s) {
  Shape head = shape::circle({0.5f * s, 0.27f * s}, 0.175f * s);
  Shape body = shape::polygon({{0.29f * s, 0.83f * s}, {0.42f * s, 0.43f * s}, {0.58f * s, 0.43f * s}, {0.71f * s, 0.83f * s}});
  Shape foot = shape::ellipse({0.5f * s, 0.83f * s}, 0.27f * s, 0.09f * s);
  // The parts are merged into one outline, so the halo and the dark stroke made from it run around
  // the whole pin and not across the places where head, body and foot overlap.
  return shape::unite(shape::unite(std::move(head), shape::offset(std::move(body), 0.02f * s)), std::move(foot));
}
}  // namespace

Raster paintPawn(int size, int colour) { return paintPawnIn(size, seatColor(colour)); }

Raster paintPawnIn(int size, Color base) {
  Raster r(size, size);
  Painter p(r);
  const float s = static_cast<float>(size);
  const Color dark = shade(base, 0.55f);
  // Ground shadow, white halo (so the pin reads on its own colour), body, outline, details.
  p.fill(shape::ellipse({0.5f * s, 0.9f * s}, 0.3f * s, 0.07f * s), withAlpha(Color::rgb(0), 0.3f), 0.03f * s);
  // The halo is the same silhouette widened by 0.035 of the side, 3.5 pixels at size 100. It must
  // be filled before the pin, which then covers all but the rim.
  p.fill(shape::offset(pawnSilhouette(s), 0.035f * s), Color::rgb(0xFFFFFF));
  p.fill(pawnSilhouette(s), Paint::linear({0.3f * s, 0}, shade(base, 1.2f), {0.72f * s, 0}, shade(base, 0.78f)));
  p.fill(shape::stroke(pawnSilhouette(s), 0.022f * s), dark);
  p.fill(shape::ellipse({0.5f * s, 0.44f * s}, 0.13f * s, 0.035f * s), shade(base, 0.7f));
  // This disc has the head's centre but a radius of 0.16 instead of 0.175, so a thin ring of the
  // layer below stays visible. Its gradient starts up and to the left, where the glint is added
  // next.
  p.fill(shape::circle({0.5f * s, 0.27f * s}, 0.16f * s),
         Paint::radial({0.44f * s, 0.2f * s}, 0.2f * s, shade(base, 1.35f), base));
  p.fill(shape::ellipse({0.44f * s, 0.2f * s}, 0.05f * s, 0.035f * s), withAlpha(Color::rgb(0xFFFFFF), 0.75f), 0.01f * s);
  p.fill(shape::arc({0.5f * s, 0.83f * s}, 0.2f * s, 20, 160, 0.015f * s), withAlpha(dark, 0.5f));
  return r;
}

Raster paintPawnPair(int size, int colour) { return paintPawnPairIn(size, seatColor(colour)); }

Raster paintPawnPairIn(int size, Color base) {
  Raster r(size, size);
  // At size 100 the pin shrinks to 80 pixels; the first copy lands at (2, 20), the second at (18,
  // 12) and, being drawn later, in front of it.
  const Raster one = paintPawnIn(size, base).resized(size * 4 / 5, size * 4 / 5);
  r.composite(one, size / 40, size / 5);
  r.composite(one, size - one.width() - size / 40, size / 5 - size / 12);
  return r;
}

Raster paintDiceBack(int size) {
  Raster r(size, size);
  Painter p(r);
  const float s = static_cast<float>(size);
  p.fill(shape::roundedBox(0, s * 0.03f, s, s, s * 0.22f), withAlpha(Color::rgb(0), 0.25f), s * 0.03f);
  p.fill(shape::roundedBox(0, 0, s, s * 0.97f, s * 0.22f), Paint::linear({0, 0}, Color::rgb(0xFFFFFF), {0, s}, Color::rgb(0xCFCFCF)));
  // The gradient runs the other way from the plate's, darker at the top, so the inner panel looks
  // sunk into its rim.
  p.fill(shape::roundedBox(s * 0.05f, s * 0.05f, s * 0.95f, s * 0.92f, s * 0.18f), Paint::linear({0, 0}, Color::rgb(0xD8D8D8), {0, s}, Color::rgb(0xF4F4F4)));
  return r;
}

Raster paintDiceCover(int size) {
  Raster r(size, size);
  // The box has the same fractions as the inner panel in paintDiceBack; change both together or
  // the cover no longer lies exactly on the panel.
  Painter(r).fill(shape::roundedBox(size * 0.05f, size * 0.05f, size * 0.95f, size * 0.92f, size * 0.18f),
                  withAlpha(Color::rgb(0x1A1F2E), 0.55f));
  return r;
}

Raster paintPawnHighlight(int size) {
  Raster r(size, size);
  Painter p(r);
  const float s = static_cast<float>(size);
  const Vec2 c{0.5f * s, 0.5f * s};
  // Three strokes follow one circle, 10, 5 and 1.5 pixels wide at size 100. The widest goes first,
  // since a later wide stroke would hide the narrow ones.
  p.fill(shape::stroke(shape::circle(c, 0.4f * s), 0.1f * s), withAlpha(Color::rgb(0xFFF59D), 0.6f), 0.05f * s);
  p.fill(shape::stroke(shape::circle(c, 0.4f * s), 0.05f * s), Color::rgb(0xFFEB3B));
  p.fill(shape::stroke(shape::circle(c, 0.4f * s), 0.015f * s), Color::rgb(0xFFFFFF));
  return r;
}

namespace {
// Draws a die inset equally from all four sides of an s by s area and scales its details by the
// side that remains. The shadow lies 0.04 of that side lower, so the inset must leave room for it:
// with s = 100 and inset 6 the side is 88 and the shadow box ends near 97.5.
void paintDie(Raster& r, float s, int value, float inset) {
  Painter p(r);
  const float x0 = inset, x1 = s - inset;
  const float side = x1 - x0;
  p.fill(shape::roundedBox(x0, x0 + side * 0.04f, x1, x1 + side * 0.04f, side * 0.2f), withAlpha(Color::rgb(0), 0.3f),
         side * 0.04f);
  p.fill(shape::roundedBox(x0, x0, x1, x1, side * 0.2f),
         Paint::linear({x0, x0}, Color::rgb(0xFFFFFF), {x1, x1}, Color::rgb(0xDCDFE8)));
  p.fill(shape::stroke(shape::roundedBox(x0, x0, x1, x1, side * 0.2f), side * 0.025f), Color::rgb(0x9AA1B0));
  // Pip grid positions 0.25 / 0.5 / 0.75 of the face.
  auto pip = [&](float u, float v) {
    const Vec2 c{x0 + u * side, x0 + v * side};
    const bool single = value == 1;
    const float rad = side * (single ? 0.12f : 0.085f);
    const Color colour = single ? Color::rgb(0xD32F2F) : Color::rgb(0x263238);
    p.fill(shape::circle(c, rad), Paint::radial({c.x - rad * 0.3f, c.y - rad * 0.3f}, rad * 1.3f, shade(colour, 1.4f), colour));
  };
  const float a = 0.26f, m = 0.5f, b = 0.74f;
  // Clamping gives values outside 1 to 6 the nearest face's layout instead of a blank die.
  switch (std::clamp(value, 1, 6)) {
    case 1: pip(m, m); break;
    case 2: pip(a, a), pip(b, b); break;
    case 3: pip(a, a), pip(m, m), pip(b, b); break;
    case 4: pip(a, a), pip(b, a), pip(a, b), pip(b, b); break;
    case 5: pip(a, a), pip(b, a), pip(m, m), pip(a, b), pip(b, b); break;
    default: pip(a, a), pip(b, a), pip(a, m), pip(b, m), pip(a, b), pip(b, b); break;
  }
}
}  // namespace

Raster paintDiceFace(int size, int value) {
  Raster r(size, size);
  paintDie(r, static_cast<float>(size), value, size * 0.06f);
  return r;
}

Raster paintDiceRolling(int size, int frame) {
  // The die turns a little further in each frame and shows another face; speed lines trail behind it.
  static constexpr int faces[kDiceRollingFrames] = {3, 5, 2, 6, 1, 4, 6, 2};
  // The second modulo brings negative frames into range: with 8 frames, -1 becomes 7.
  frame = ((frame % kDiceRollingFrames) + kDiceRollingFrames) % kDiceRollingFrames;
  const float s = static_cast<float>(size);
  Raster face(size, size);
  // The wide inset keeps the turned corners inside the picture: the side is 0.72 s, its half
  // diagonal about 0.51 s, and the scale below, at most 0.98, brings that just under 0.5 s.
  paintDie(face, s, faces[frame], s * 0.14f);
  Raster r(size, size);
  Painter p(r);
  const Vec2 c{s / 2, s / 2};
  for (int k = 0; k < 3; ++k) {
    // Three arcs of 50 degrees, 120 apart, advance by the die's own 45 degrees per frame, so they
    // keep their place relative to it.
    const float a0 = frame * 45.0f + 200 + k * 120;
    p.fill(shape::arc(c, s * 0.44f, a0, a0 + 50, s * 0.03f), withAlpha(Color::rgb(0xFFFFFF), 0.55f));
  }
  const float angle = frame * 45.0f + 20;
  const float scale = 0.92f + 0.06f * std::sin(frame * 0.9f);
  // Read from right to left: the face's centre moves to the origin, is scaled and turned there,
  // then moves to the picture's centre. Another order would swing the die around a corner.
  const Affine2 m = Affine2::translate(c) * Affine2::rotate(-angle) * Affine2::scale(scale, scale) * Affine2::translate({-s / 2, -s / 2});
  r.drawTransformed(face, m);
  return r;
}

}  // namespace td::art
