/*
 * Draws the interface art from shapes at the requested pixel size, with no image files. The
 * painters follow one pattern: make a raster, turn the size into floats, then fill shapes from
 * back to front, so the order of the fills is the stacking order. Measures are mostly fractions of
 * the width, height or icon size, with minimum pixel values where a thin border would vanish. Some
 * painters build on others: the home lock and the prize pill place an icon from paintIcon on their
 * own background.
 */
#include "platform/render/ui_art.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/render/art_names.h"
#include "platform/render/shape_painter.h"

namespace td::art {

namespace {
Color rgb(uint32_t hex) { return Color::rgb(hex); }
constexpr float kPi = 3.14159265f;
// A negative radius asks for the painter's default, while 0 counts as a given value.
float pick(float radius, float fallback) { return radius >= 0 ? radius : fallback; }
}  // namespace

// Fills the edge colour over the whole box, then lays the body on top, slightly inset. At 400 by
// 200 the default radius is 16 and the border 1.6; the bottom inset is 2.5 times that, 4 pixels,
// which gives the panel a heavier lower edge.
Raster paintPanel(int width, int height, float radius, bool dark) {
  Raster r(width, height);
  Painter p(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float rad = pick(radius, std::clamp(std::min(w, h) * 0.08f, 6.0f, 48.0f));
  const float border = std::max(1.5f, std::min(w, h) * 0.008f);
  const Color top = dark ? rgb(0x34466B) : rgb(0xFFFFFF), bottom = dark ? rgb(0x1F2A44) : rgb(0xEEF1F7);
  const Color edge = dark ? rgb(0x4C6290) : rgb(0xC9D0DD);
  p.fill(shape::roundedBox(0, 0, w, h, rad), edge);
  p.fill(shape::roundedBox(border, border, w - border, h - border * 2.5f, rad - border),
         Paint::linear({0, 0}, top, {0, h}, bottom));
  return r;
}

// Stacks a rim, a lip, a face and a gloss, all derived from the one base colour. At height 100 the
// lip is 7 and the border 3, so the face runs from 3 to 90, the lip shows from 90 to 97 and the
// rim below that. The face's gradient ends at h - lip, near its own lower edge, so its full range
// is seen.
Raster paintButton(int width, int height, float radius, Color base) {
  Raster r(width, height);
  Painter p(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float rad = pick(radius, std::min(w, h) * 0.3f);
  const float lip = std::max(2.0f, h * 0.07f);
  const float border = std::max(1.5f, h * 0.03f);
  p.fill(shape::roundedBox(0, 0, w, h, rad), shade(base, 0.55f));
  p.fill(shape::roundedBox(border, border, w - border, h - border, rad - border), shade(base, 0.75f));
  p.fill(shape::roundedBox(border, border, w - border, h - lip - border, rad - border),
         Paint::linear({0, 0}, shade(base, 1.18f), {0, h - lip}, shade(base, 0.95f)));
  // Gloss on the upper half.
  p.fill(shape::roundedBox(border * 2.5f + rad * 0.3f, border * 2, w - border * 2.5f - rad * 0.3f, h * 0.42f,
                           std::max(1.0f, rad * 0.6f)),
         withAlpha(rgb(0xFFFFFF), 0.22f));
  return r;
}

// Here a negative radius means square corners, not a default as in paintPanel and paintButton.
Raster paintRounded(int width, int height, float radius) {
  Raster r(width, height);
  Painter(r).fill(shape::roundedBox(0, 0, static_cast<float>(width), static_cast<float>(height), std::max(0.0f, radius)),
                  rgb(0xFFFFFF));
  return r;
}

// The body takes the top 82 percent of the height and the tail hangs below it near the left side.
// At height 100 the body ends at 82, the outer tail tip is at 100 and the inner tip at 95.
Raster paintBubble(int width, int height, float radius) {
  Raster r(width, height);
  Painter p(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float body = h * 0.82f;
  const float rad = pick(radius, std::min(w, body) * 0.3f);
  const float border = std::max(1.5f, h * 0.02f);
  // The tail starts 2 pixels inside the body so that the two overlap. Filling their union, first
  // outline and then inner, keeps the border from crossing the neck of the tail.
  Shape outline = shape::unite(shape::roundedBox(0, 0, w, body, rad),
                               shape::polygon({{w * 0.12f, body - 2}, {w * 0.08f, h}, {w * 0.3f, body - 2}}));
  Shape inner = shape::unite(shape::roundedBox(border, border, w - border, body - border, rad - border),
                             shape::polygon({{w * 0.12f + border, body - border - 2}, {w * 0.08f + border, h - border * 2.5f},
                                             {w * 0.3f - border * 1.5f, body - border - 2}}));
  p.fill(outline, rgb(0xB8C0CF));
  p.fill(inner, rgb(0xFFFFFF));
  return r;
}

// Needs a width and height above zero, because the pattern loops advance by a fraction of the
// shorter side.
Raster paintBackground(int width, int height, bool game) {
  Raster r(width, height);
  Painter p(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const Color top = game ? rgb(0x2E3B6E) : rgb(0x3F51B5), bottom = game ? rgb(0x121833) : rgb(0x1A1F5E);
  // The box reaches one pixel past each side, which keeps its own edges out of the picture.
  p.fill(shape::roundedBox(-1, -1, w + 1, h + 1, 0), Paint::linear({0, 0}, top, {0, h}, bottom));
  p.fill(shape::circle({w * 0.5f, h * 0.45f}, std::max(w, h) * 0.45f), withAlpha(rgb(0xFFFFFF), 0.06f), std::max(w, h) * 0.3f);
  // A quiet pattern of dots and rings, fixed so that every run looks the same.
  const float unit = std::min(w, h) / 9;
  // Both loops run past the far edges so that marks cut by the border are still drawn.
  for (int j = 0; j * unit < h + unit; ++j)
    for (int i = 0; i * unit < w + unit; ++i) {
      // Odd rows are shifted by half a unit, which breaks up the grid. In row 0, columns 0 and 5
      // get rings, 3 and 6 get dots, and 1, 2 and 4 stay empty.
      const float x = (i + (j % 2 ? 0.5f : 0.0f)) * unit, y = j * unit;
      if ((i * 7 + j * 3) % 5 == 0)
        p.fill(shape::stroke(shape::circle({x, y}, unit * 0.16f), unit * 0.04f), withAlpha(rgb(0xFFFFFF), 0.07f));
      else if ((i + j) % 3 == 0)
        p.fill(shape::circle({x, y}, unit * 0.05f), withAlpha(rgb(0xFFFFFF), 0.08f));
    }
  return r;
}

namespace {
void gold(Painter& p, const Shape& s, float size) {
  (void)size;
  // The gradient spans the shape's own bounds, so a low shape such as the crown shows the same
  // range of colour as a tall one.
  p.fill(s, Paint::linear({0, s.bounds.y0}, rgb(0xFFE082), {0, s.bounds.y1}, rgb(0xF9A825)));
}

// Draws a twelve-pointed medal with its place on it, as digits when the glyph source can supply
// them and otherwise as a row of dots.
Raster badge(int size, int place, GlyphSource* glyphs) {
  static constexpr uint32_t colours[4] = {0xFFC107, 0xB0BEC5, 0xD4915B, 0x64B5F6};
  // The clamp keeps the index inside the table; places above 4 share the fourth colour.
  const Color base = rgb(colours[std::clamp(place, 1, 4) - 1]);
  Raster r(size, size);
  Painter p(r);
  const float s = static_cast<float>(size);
  const Vec2 c{s / 2, s / 2};
  p.fill(shape::star(c, s * 0.5f, s * 0.42f, 12), shade(base, 0.8f));
  p.fill(shape::circle(c, s * 0.4f), Paint::linear({0, s * 0.1f}, shade(base, 1.25f), {0, s * 0.9f}, shade(base, 0.85f)));
  p.fill(shape::stroke(shape::circle(c, s * 0.33f), s * 0.025f), withAlpha(rgb(0xFFFFFF), 0.7f));
  Raster digits = glyphs ? glyphs->text(std::to_string(place), std::max(6, static_cast<int>(s * 0.44f)), true, rgb(0xFFFFFF))
                         : Raster();
  // A non-empty raster also proves that glyphs is not null, so the shadow can use it. The shadow
  // goes down first and slightly lower, leaving the digits on top.
  if (!digits.empty()) {
    Raster shadow = glyphs->text(std::to_string(place), std::max(6, static_cast<int>(s * 0.44f)), true, shade(base, 0.45f));
    r.composite(shadow, static_cast<int>(c.x - shadow.width() / 2.0f), static_cast<int>(c.y - shadow.height() / 2.0f + s * 0.025f));
    r.composite(digits, static_cast<int>(c.x - digits.width() / 2.0f), static_cast<int>(c.y - digits.height() / 2.0f));
  } else {
    // The row is centred on the medal: three dots sit at -0.14, 0 and 0.14 of the size, two at
    // -0.07 and 0.07.
    for (int k = 0; k < place; ++k)
      p.fill(shape::circle({c.x + (k - (place - 1) / 2.0f) * s * 0.14f, c.y}, s * 0.05f), rgb(0xFFFFFF));
  }
  return r;
}
}  // namespace

// Picks the drawing by name and returns nullopt for a name it does not know, so callers must test
// the result. Coordinates are fractions of the size with y growing downwards. The glyph source is
// used for the place badges alone and may be null.
std::optional<Raster> paintIcon(std::string_view name, int size, GlyphSource* glyphs) {
  Raster r(size, size);
  Painter p(r);
  const float s = static_cast<float>(size);
  const Vec2 c{s / 2, s / 2};
  const Color ink = rgb(0x3E2723);
  if (name == kTimerRing) {
    p.fill(shape::stroke(shape::circle(c, s * 0.43f), s * 0.12f), rgb(0xFFFFFF));
  } else if (name == kCircle) {
    // Half a pixel less than the half side keeps the rim of the disc within the raster.
    p.fill(shape::circle(c, s * 0.5f - 0.5f), rgb(0xFFFFFF));
  } else if (name == kArrow) {
    // Seven points of an arrow pointing down. At size 100 the shaft spans 36 to 64, the head
    // widens to 14 to 86 at y 50, and the tip is at 92.
    const std::vector<Vec2> pts{{0.36f * s, 0.08f * s}, {0.64f * s, 0.08f * s}, {0.64f * s, 0.5f * s}, {0.86f * s, 0.5f * s},
                                {0.5f * s, 0.92f * s},  {0.14f * s, 0.5f * s}, {0.36f * s, 0.5f * s}};
    // The enlarged white copy goes first, so that it shows as a halo around the coloured arrow.
    p.fill(shape::offset(shape::polygon(pts), s * 0.04f), rgb(0xFFFFFF));
    p.fill(shape::polygon(pts), Paint::linear({0, 0.08f * s}, rgb(0xFFEE58), {0, 0.92f * s}, rgb(0xFB8C00)));
    p.fill(shape::stroke(shape::polygon(pts), s * 0.025f), ink);
  } else if (name == kStar) {
    Shape st = shape::star(c, s * 0.48f, s * 0.21f, 5);
    gold(p, st, s);
    p.fill(shape::stroke(shape::star(c, s * 0.48f, s * 0.21f, 5), s * 0.03f), rgb(0xE65100));
  } else if (name == kCrown) {
    const std::vector<Vec2> pts{{0.1f * s, 0.3f * s}, {0.3f * s, 0.5f * s}, {0.5f * s, 0.2f * s}, {0.7f * s, 0.5f * s},
                                {0.9f * s, 0.3f * s}, {0.82f * s, 0.78f * s}, {0.18f * s, 0.78f * s}};
    gold(p, shape::polygon(pts), s);
    p.fill(shape::stroke(shape::polygon(pts), s * 0.03f), rgb(0xE65100));
    // Painted after the outline because the band, from 0.7 to 0.84, has to cover the crown's lower
    // edge at 0.78.
    p.fill(shape::roundedBox(0.18f * s, 0.7f * s, 0.82f * s, 0.84f * s, s * 0.03f), rgb(0xF57F17));
    for (Vec2 tip : {Vec2{0.1f, 0.3f}, Vec2{0.5f, 0.2f}, Vec2{0.9f, 0.3f}})
      p.fill(shape::circle({tip.x * s, tip.y * s}, s * 0.055f), rgb(0xFFF59D));
    p.fill(shape::circle({0.5f * s, 0.6f * s}, s * 0.06f), rgb(0xE53935));
  } else if (name == kCoin) {
    p.fill(shape::circle(c, s * 0.48f), rgb(0xE09B00));
    // The face is smaller than the rim and moved up by 0.02, so the rim shows 0.01 of the size at
    // the top and 0.05 at the bottom, like a coin with thickness.
    p.fill(shape::circle({c.x, c.y - s * 0.02f}, s * 0.45f), Paint::linear({0, 0}, rgb(0xFFE57F), {0, s}, rgb(0xFFB300)));
    p.fill(shape::stroke(shape::circle({c.x, c.y - s * 0.02f}, s * 0.34f), s * 0.035f), rgb(0xF57F17));
    p.fill(shape::star({c.x, c.y - s * 0.02f}, s * 0.22f, s * 0.1f, 5), rgb(0xF9A825));
  } else if (name == kLock) {
    // The shackle is centred on the line where the body begins, and the body is drawn after it to
    // cover its ends.
    p.fill(shape::arc({c.x, 0.42f * s}, s * 0.2f, 180, 360, s * 0.09f), rgb(0x90A4AE));
    p.fill(shape::roundedBox(0.2f * s, 0.42f * s, 0.8f * s, 0.92f * s, s * 0.08f), Paint::linear({0, 0.42f * s}, rgb(0xFFD54F), {0, 0.92f * s}, rgb(0xFFA000)));
    p.fill(shape::circle({c.x, 0.62f * s}, s * 0.06f), ink);
    p.fill(shape::roundedBox(0.475f * s, 0.62f * s, 0.525f * s, 0.78f * s, s * 0.02f), ink);
  } else if (name == kClose || name == kCheck || name == kExit || name == kChat) {
    // These four share a round button and differ in colour and symbol. Chat is the final else in
    // both choices, so a name added to the condition above without its own branches would come out
    // as a chat icon.
    const Color bg = name == kClose ? rgb(0xE53935) : name == kCheck ? rgb(0x43A047) : name == kExit ? rgb(0x607D8B) : rgb(0x1E88E5);
    p.fill(shape::circle(c, s * 0.48f), shade(bg, 0.7f));
    p.fill(shape::circle({c.x, c.y - s * 0.02f}, s * 0.45f), Paint::linear({0, 0}, shade(bg, 1.2f), {0, s}, bg));
    const Color white = rgb(0xFFFFFF);
    const float w = s * 0.1f;
    if (name == kClose) {
      p.fill(shape::segment({0.33f * s, 0.33f * s}, {0.67f * s, 0.67f * s}, w), white);
      p.fill(shape::segment({0.67f * s, 0.33f * s}, {0.33f * s, 0.67f * s}, w), white);
    } else if (name == kCheck) {
      p.fill(shape::segment({0.28f * s, 0.52f * s}, {0.44f * s, 0.68f * s}, w), white);
      p.fill(shape::segment({0.44f * s, 0.68f * s}, {0.73f * s, 0.35f * s}, w), white);
    } else if (name == kExit) {
      p.fill(shape::stroke(shape::roundedBox(0.26f * s, 0.28f * s, 0.56f * s, 0.72f * s, s * 0.03f), s * 0.06f), white);
      p.fill(shape::segment({0.45f * s, 0.5f * s}, {0.76f * s, 0.5f * s}, s * 0.07f), white);
      p.fill(shape::polygon({{0.7f * s, 0.4f * s}, {0.82f * s, 0.5f * s}, {0.7f * s, 0.6f * s}}), white);
    } else {
      p.fill(shape::unite(shape::roundedBox(0.22f * s, 0.28f * s, 0.78f * s, 0.64f * s, s * 0.1f),
                          shape::polygon({{0.32f * s, 0.6f * s}, {0.28f * s, 0.76f * s}, {0.46f * s, 0.62f * s}})),
             white);
      // Dots in the background colour look like holes in the white bubble.
      for (float x : {0.36f, 0.5f, 0.64f}) p.fill(shape::circle({x * s, 0.46f * s}, s * 0.04f), bg);
    }
  } else if (name == kSpinner) {
    for (int k = 0; k < 12; ++k) {
      // Starts at the top and goes clockwise in steps of 30 degrees, so k = 3 is at the right.
      // Opacity climbs from 0.15 at k = 0 to 1 at k = 11, which makes a fading trail.
      const float a = k * 2 * kPi / 12;
      p.fill(shape::circle({c.x + std::sin(a) * s * 0.38f, c.y - std::cos(a) * s * 0.38f}, s * 0.07f),
             withAlpha(rgb(0xFFFFFF), 0.15f + 0.85f * k / 11.0f));
    }
  } else if (name == kSilhouette) {
    p.fill(shape::circle(c, s * 0.5f - 0.5f), Paint::linear({0, 0}, rgb(0xCFD8DC), {0, s}, rgb(0x90A4AE)));
    p.fill(shape::circle({c.x, s * 0.4f}, s * 0.17f), rgb(0xFFFFFF));
    // The shoulders' ellipse reaches from 0.65 to 1.25 of the size, so it is cut to the disc to
    // keep it from spilling past the round edge.
    p.fill(shape::intersect(shape::ellipse({c.x, s * 0.95f}, s * 0.3f, s * 0.3f), shape::circle(c, s * 0.5f - 0.5f)),
           rgb(0xFFFFFF));
  } else if (name == kAvatarFrame) {
    p.fill(shape::stroke(shape::circle(c, s * 0.46f), s * 0.08f), Paint::linear({0, 0}, rgb(0xFFE082), {0, s}, rgb(0xF9A825)));
    p.fill(shape::stroke(shape::circle(c, s * 0.5f - s * 0.01f), s * 0.015f), rgb(0xE65100));
  } else if (name == kHeart) {
    // Two circles form the lobes and a triangle the point; their union takes one gradient with no
    // seams between the parts.
    Shape heart = shape::unite(shape::unite(shape::circle({0.33f * s, 0.36f * s}, s * 0.2f), shape::circle({0.67f * s, 0.36f * s}, s * 0.2f)),
                               shape::polygon({{0.14f * s, 0.43f * s}, {0.86f * s, 0.43f * s}, {0.5f * s, 0.88f * s}}));
    p.fill(heart, Paint::linear({0, 0.15f * s}, rgb(0xFF6F91), {0, 0.88f * s}, rgb(0xD81B60)));
    p.fill(shape::ellipse({0.3f * s, 0.3f * s}, s * 0.07f, s * 0.05f), withAlpha(rgb(0xFFFFFF), 0.6f));
  } else if (name.substr(0, 6) == "place_" && name.size() == 7 && name[6] >= '1' && name[6] <= '4') {
    return badge(size, name[6] - '0', glyphs);
  } else {
    return std::nullopt;
  }
  return r;
}

}  // namespace td::art

namespace td::art {

// The fill is darker at the top than at the bottom, the reverse of paintPanel, so the field looks
// sunken.
Raster paintInputField(int width, int height, float radius) {
  Raster r(width, height);
  Painter p(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float rad = radius >= 0 ? radius : std::min(w, h) * 0.2f;
  const float border = std::max(1.5f, h * 0.03f);
  p.fill(shape::roundedBox(0, 0, w, h, rad), rgb(0xB8C2D3));
  // The inner radius would drop below zero for a square or barely rounded field, hence the floor.
  p.fill(shape::roundedBox(border, border, w - border, h - border, std::max(0.0f, rad - border)),
         Paint::linear({0, 0}, rgb(0xF1F4F9), {0, h}, rgb(0xFFFFFF)));
  return r;
}

// Lays a see-through dark box with a lock centred on it. At 100 by 60 the icon is 48 pixels and
// goes at (26, 6). No glyph source is needed, since the lock has no text.
Raster paintHomeLock(int width, int height) {
  Raster r(width, height);
  Painter p(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  p.fill(shape::roundedBox(0, 0, w, h, std::min(w, h) * 0.15f), withAlpha(rgb(0x10131C), 0.45f));
  const int icon = std::max(4, static_cast<int>(std::min(w, h) * 0.8f));
  if (auto lock = paintIcon(kLock, icon, nullptr)) r.composite(*lock, (width - icon) / 2, (height - icon) / 2);
  return r;
}

// Kind 0 is gold and 1 is grey; other values get the dark colour. At height 50 the coin is 40
// pixels, placed at (6, 5), which leaves the rest of the width free.
Raster paintPrizePill(int width, int height, int kind) {
  Raster r(width, height);
  Painter p(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const Color base = kind == 0 ? rgb(0xFFB300) : kind == 1 ? rgb(0xB0BEC5) : rgb(0x1C2438);
  p.fill(shape::roundedBox(0, 0, w, h, h / 2), shade(base, 0.7f));
  // Inset by 0.06 of the height with a radius of 0.44, so the round ends share their centres with
  // the outer ones.
  p.fill(shape::roundedBox(h * 0.06f, h * 0.06f, w - h * 0.06f, h * 0.94f, h * 0.44f),
         Paint::linear({0, 0}, shade(base, kind == 2 ? 1.3f : 1.25f), {0, h}, base));
  const int coin = std::max(4, static_cast<int>(h * 0.8f));
  if (auto icon = paintIcon(kCoin, coin, nullptr)) r.composite(*icon, static_cast<int>(h * 0.12f), (height - coin) / 2);
  return r;
}

Raster paintRibbon(int width, int height) {
  Raster r(width, height);
  Painter p(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The room left beside the band on either side, limited by height so that a wide ribbon keeps
  // short ends. At 400 by 100 it is 48, and the band runs from 48 to 352.
  const float tail = std::min(w * 0.12f, h * 0.6f);
  for (float side : {0.0f, 1.0f}) {  // the two folded ends behind the band
    const float x0 = side ? w - tail * 1.6f : 0, x1 = side ? w : tail * 1.6f;
    const float notch = side ? w - tail * 0.45f : tail * 0.45f;
    p.fill(shape::polygon({{x0, h * 0.3f}, {x1, h * 0.3f}, {x1, h * 0.95f}, {x0, h * 0.95f}, {notch, h * 0.62f}}),
           rgb(0x8E2A5C));
  }
  p.fill(shape::roundedBox(tail, h * 0.05f, w - tail, h * 0.8f, h * 0.12f),
         Paint::linear({0, 0}, rgb(0xFF5C8A), {0, h * 0.8f}, rgb(0xC2185B)));
  p.fill(shape::roundedBox(tail + h * 0.06f, h * 0.1f, w - tail - h * 0.06f, h * 0.3f, h * 0.08f), withAlpha(rgb(0xFFFFFF), 0.18f));
  return r;
}

// Draws the same pill in both states and changes the track colour and the knob's place.
Raster paintToggle(int width, int height, bool on) {
  Raster r(width, height);
  Painter p(r);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const Color track = on ? rgb(0x43A047) : rgb(0x9EA7B8);
  p.fill(shape::roundedBox(0, 0, w, h, h / 2), shade(track, 0.8f));
  p.fill(shape::roundedBox(h * 0.06f, h * 0.06f, w - h * 0.06f, h * 0.94f, h * 0.44f), track);
  // The knob sits half a height from its end, centred in the round cap: at 100 by 50 it is at 75
  // when on and at 25 when off.
  const float cx = on ? w - h / 2 : h / 2;
  // The shadow is filled before the knob and 0.04 of the height lower, so it shows mainly beneath
  // it.
  p.fill(shape::circle({cx, h * 0.54f}, h * 0.4f), withAlpha(rgb(0), 0.25f), h * 0.06f);
  p.fill(shape::circle({cx, h / 2}, h * 0.4f), Paint::linear({0, 0}, rgb(0xFFFFFF), {0, h}, rgb(0xE4E7EE)));
  return r;
}

}  // namespace td::art
