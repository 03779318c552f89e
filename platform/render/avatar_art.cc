/*
 * Paints each avatar as a stack of filled shapes, later ones covering earlier ones, with positions
 * and sizes given as fractions of the picture's width and y growing downwards. paintAvatar turns
 * the index into a subject, fills the background disc and passes either a row of kPeople to
 * paintPerson or a Painter to one of the animal painters. The helpers eyes and smile serve people
 * and animals alike. Afterwards paintAvatar trims what sticks out of the disc and adds the rim, so
 * the painters need not stay inside it themselves.
 */
#include "platform/render/avatar_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/art_names.h"
#include "platform/render/shape_painter.h"

namespace td::art {

namespace {
enum class Hair { Short, Long, Bun, Curly, Spiky, Cap };
enum class Extra { None, Glasses, Beard, Freckles };

struct Person {
  uint32_t background, skin, hair, shirt;
  Hair style;
  Extra extra;
  bool openSmile;
};

// The row number is the avatar number, 0 to 7. paintAvatar tests against a literal 8 and gives
// higher numbers to the animals, so another row means changing that test, the animal cases and
// kAvatarCount too.
constexpr Person kPeople[8] = {
    {0x4FC3F7, 0xF2C9A0, 0x5D4037, 0xE53935, Hair::Short, Extra::None, true},
    {0xF48FB1, 0xFFDBB5, 0xF9A825, 0x7E57C2, Hair::Long, Extra::None, false},
    {0xAED581, 0x8D5524, 0x212121, 0xFFB300, Hair::Curly, Extra::Glasses, true},
    {0xFFB74D, 0xE0AC69, 0x263238, 0x1E88E5, Hair::Bun, Extra::None, true},
    {0x9575CD, 0xF1C27D, 0xD84315, 0x43A047, Hair::Spiky, Extra::Freckles, true},
    {0x4DB6AC, 0xC68642, 0x3E2723, 0xF4511E, Hair::Cap, Extra::None, false},
    {0xFFD54F, 0xFFE0BD, 0x757575, 0x5C6BC0, Hair::Short, Extra::Beard, false},
    {0xE57373, 0x6B4423, 0x111111, 0x26A69A, Hair::Long, Extra::Glasses, true},
};

Color rgb(uint32_t hex) { return Color::rgb(hex); }
const Color kInk = Color::rgb(0x2E2A35);

// The defaults put the eyes at x 0.41 and 0.59, centres which the eyebrows and glasses in
// paintPerson repeat as literals; change them together.
void eyes(Painter& p, float s, float y = 0.49f, float spread = 0.09f) {
  for (float x : {0.5f - spread, 0.5f + spread}) {
    p.fill(shape::ellipse({x * s, y * s}, 0.03f * s, 0.04f * s), kInk);
    p.fill(shape::circle({(x + 0.01f) * s, (y - 0.015f) * s}, 0.011f * s), rgb(0xFFFFFF));
  }
}

void smile(Painter& p, float s, bool open, float y = 0.57f) {
  if (open) {
    // The box starts at the circle's centre line, so the intersection keeps the lower half-disc
    // and y is the flat upper edge of the mouth.
    Shape mouth = shape::intersect(shape::circle({0.5f * s, y * s}, 0.08f * s),
                                   shape::roundedBox(0.3f * s, y * s, 0.7f * s, 0.8f * s, 0));
    p.fill(mouth, rgb(0x8E2430));
    // The tongue is cut by a circle of 0.075 instead of the mouth's 0.08, which leaves a thin dark
    // edge below it.
    p.fill(shape::intersect(shape::circle({0.5f * s, (y + 0.075f) * s}, 0.045f * s),
                            shape::circle({0.5f * s, y * s}, 0.075f * s)),
           rgb(0xF06292));
  } else {
    p.fill(shape::arc({0.5f * s, (y - 0.04f) * s}, 0.085f * s, 30, 150, 0.022f * s), kInk);
  }
}

void paintPerson(Raster& r, const Person& who) {
  Painter p(r);
  const float s = static_cast<float>(r.width());
  const Color skin = rgb(who.skin), hair = rgb(who.hair);
  // Long hair and the bun go first because they belong behind the head; the shapes painted later
  // cover their inner parts.
  if (who.style == Hair::Long) p.fill(shape::roundedBox(0.22f * s, 0.3f * s, 0.78f * s, 0.86f * s, 0.16f * s), shade(hair, 0.9f));
  if (who.style == Hair::Bun) p.fill(shape::circle({0.5f * s, 0.17f * s}, 0.1f * s), hair);
  // Shoulders and neck.
  p.fill(shape::ellipse({0.5f * s, 1.02f * s}, 0.37f * s, 0.26f * s),
         Paint::linear({0, 0.78f * s}, shade(rgb(who.shirt), 1.1f), {0, s}, shade(rgb(who.shirt), 0.85f)));
  p.fill(shape::roundedBox(0.44f * s, 0.64f * s, 0.56f * s, 0.8f * s, 0.04f * s), shade(skin, 0.88f));
  // Ears and face.
  for (float x : {0.26f, 0.74f}) p.fill(shape::circle({x * s, 0.51f * s}, 0.055f * s), shade(skin, 0.95f));
  // Painted after the neck and ears to hide the neck's top and the inner part of each ear: the
  // left ear spans x 0.205 to 0.315 and the face begins at 0.265.
  p.fill(shape::ellipse({0.5f * s, 0.5f * s}, 0.235f * s, 0.255f * s),
         Paint::radial({0.45f * s, 0.42f * s}, 0.3f * s, shade(skin, 1.08f), shade(skin, 0.95f)));
  // Hair on top.
  switch (who.style) {
    case Hair::Short:
    case Hair::Long:
    case Hair::Bun:
      // The ellipse cut away is shifted right by 0.07, so the fringe hangs lower on the left and
      // leaves more forehead on the right.
      p.fill(shape::subtract(shape::ellipse({0.5f * s, 0.36f * s}, 0.27f * s, 0.19f * s),
                             shape::ellipse({0.57f * s, 0.5f * s}, 0.27f * s, 0.18f * s)),
             Paint::linear({0, 0.2f * s}, shade(hair, 1.15f), {0, 0.45f * s}, hair));
      break;
    case Hair::Curly:
      for (int i = 0; i < 7; ++i) {
        // Seven curls from 200 to 338 degrees. With y downwards a negative sine points up, so they
        // arch over the head from left to right.
        const float a = (200 + i * 23.0f) * 3.14159f / 180;
        p.fill(shape::circle({(0.5f + 0.22f * std::cos(a)) * s, (0.44f + 0.2f * std::sin(a)) * s}, 0.085f * s), hair);
      }
      break;
    case Hair::Spiky: {
      std::vector<Vec2> pts{{0.25f * s, 0.42f * s}};
      // Even steps are valleys at 0.28 and odd ones tips at 0.13, giving three spikes. The two
      // points after the loop lead the outline back through 0.33 in the middle, which keeps the
      // forehead free.
      for (int i = 0; i <= 6; ++i) {
        const float x = 0.25f + i * 0.5f / 6;
        pts.push_back({x * s, (i % 2 ? 0.13f : 0.28f) * s});
      }
      pts.push_back({0.75f * s, 0.42f * s});
      pts.push_back({0.5f * s, 0.33f * s});
      p.fill(shape::polygon(pts), hair);
      break;
    }
    case Hair::Cap:
      // The box cuts the ellipse at 0.38 to make a dome, and the brim painted next covers that
      // cut.
      p.fill(shape::intersect(shape::ellipse({0.5f * s, 0.37f * s}, 0.26f * s, 0.17f * s),
                              shape::roundedBox(0, 0, s, 0.38f * s, 0)),
             rgb(0x1565C0));
      p.fill(shape::roundedBox(0.24f * s, 0.35f * s, 0.84f * s, 0.4f * s, 0.025f * s), rgb(0x0D47A1));
      p.fill(shape::circle({0.5f * s, 0.205f * s}, 0.02f * s), rgb(0xFFFFFF));
      break;
  }
  eyes(p, s);
  for (float x : {0.41f, 0.59f})
    p.fill(shape::segment({(x - 0.035f) * s, 0.425f * s}, {(x + 0.035f) * s, 0.42f * s}, 0.016f * s), shade(hair, 0.8f));
  p.fill(shape::ellipse({0.5f * s, 0.545f * s}, 0.022f * s, 0.016f * s), shade(skin, 0.82f));
  if (who.extra == Extra::Beard) {
    // Leaves a crescent round the chin: the inner ellipse spares the nose, and painting the beard
    // before the smile keeps the mouth on top.
    p.fill(shape::subtract(shape::ellipse({0.5f * s, 0.63f * s}, 0.24f * s, 0.15f * s),
                           shape::ellipse({0.5f * s, 0.56f * s}, 0.16f * s, 0.09f * s)),
           hair);
  }
  smile(p, s, who.openSmile);
  for (float x : {0.37f, 0.63f}) p.fill(shape::circle({x * s, 0.6f * s}, 0.04f * s), withAlpha(rgb(0xFF5C8A), 0.35f), 0.02f * s);
  if (who.extra == Extra::Freckles)
    for (float dx : {-0.02f, 0.0f, 0.02f})
      for (float x : {0.37f, 0.63f}) p.fill(shape::circle({(x + dx) * s, (0.58f - std::fabs(dx)) * s}, 0.007f * s), shade(skin, 0.7f));
  if (who.extra == Extra::Glasses) {
    // Comes last so that the frames lie over eyes and brows. A radius of 0.065 ends the lenses at
    // 0.475 and 0.525, where the bridge starts and stops.
    for (float x : {0.41f, 0.59f}) p.fill(shape::stroke(shape::circle({x * s, 0.49f * s}, 0.065f * s), 0.018f * s), kInk);
    p.fill(shape::segment({0.475f * s, 0.485f * s}, {0.525f * s, 0.485f * s}, 0.016f * s), kInk);
  }
}

void paintCat(Painter& p, float s) {
  const Color fur = rgb(0xFF9800);
  for (float side : {-1.0f, 1.0f}) {
    const float x = 0.5f + side * 0.17f;
    p.fill(shape::polygon({{(x - 0.1f) * s, 0.38f * s}, {(x + side * 0.06f) * s, 0.14f * s}, {(x + 0.1f) * s, 0.38f * s}}), fur);
    p.fill(shape::polygon({{(x - 0.05f) * s, 0.34f * s}, {(x + side * 0.04f) * s, 0.2f * s}, {(x + 0.05f) * s, 0.34f * s}}), rgb(0xFFCCBC));
  }
  p.fill(shape::ellipse({0.5f * s, 0.53f * s}, 0.28f * s, 0.24f * s), Paint::radial({0.45f * s, 0.45f * s}, 0.3f * s, shade(fur, 1.15f), fur));
  p.fill(shape::ellipse({0.5f * s, 0.62f * s}, 0.13f * s, 0.08f * s), rgb(0xFFF3E0));
  eyes(p, s, 0.5f, 0.1f);
  p.fill(shape::polygon({{0.47f * s, 0.575f * s}, {0.53f * s, 0.575f * s}, {0.5f * s, 0.61f * s}}), rgb(0xF06292));
  for (float side : {-1.0f, 1.0f})
    for (float dy : {-0.02f, 0.02f})
      p.fill(shape::segment({(0.5f + side * 0.1f) * s, 0.61f * s}, {(0.5f + side * 0.27f) * s, (0.6f + dy * 2) * s}, 0.008f * s), shade(fur, 0.5f));
  smile(p, s, false, 0.66f);
}

void paintBear(Painter& p, float s) {
  const Color fur = rgb(0x8D6E63);
  for (float x : {0.27f, 0.73f}) {
    p.fill(shape::circle({x * s, 0.3f * s}, 0.1f * s), fur);
    p.fill(shape::circle({x * s, 0.3f * s}, 0.055f * s), rgb(0xD7B8A8));
  }
  p.fill(shape::circle({0.5f * s, 0.53f * s}, 0.28f * s), Paint::radial({0.45f * s, 0.45f * s}, 0.32f * s, shade(fur, 1.15f), fur));
  p.fill(shape::ellipse({0.5f * s, 0.63f * s}, 0.13f * s, 0.1f * s), rgb(0xD7B8A8));
  eyes(p, s, 0.5f, 0.1f);
  p.fill(shape::ellipse({0.5f * s, 0.59f * s}, 0.045f * s, 0.032f * s), kInk);
  smile(p, s, true, 0.64f);
}

void paintPanda(Painter& p, float s) {
  for (float x : {0.28f, 0.72f}) p.fill(shape::circle({x * s, 0.3f * s}, 0.09f * s), kInk);
  p.fill(shape::circle({0.5f * s, 0.53f * s}, 0.28f * s), Paint::radial({0.45f * s, 0.45f * s}, 0.32f * s, rgb(0xFFFFFF), rgb(0xE6E6EE)));
  // The pupils of eyes() have the same ink colour as these patches and would vanish, so the panda
  // gets white discs with an ink pupil instead.
  for (float x : {0.4f, 0.6f}) p.fill(shape::ellipse({x * s, 0.5f * s}, 0.065f * s, 0.08f * s), kInk);
  for (float x : {0.4f, 0.6f}) {
    p.fill(shape::circle({x * s, 0.5f * s}, 0.028f * s), rgb(0xFFFFFF));
    p.fill(shape::circle({x * s, 0.5f * s}, 0.016f * s), kInk);
  }
  p.fill(shape::ellipse({0.5f * s, 0.6f * s}, 0.04f * s, 0.028f * s), kInk);
  smile(p, s, false, 0.67f);
}

void paintFox(Painter& p, float s) {
  const Color fur = rgb(0xF4511E);
  for (float side : {-1.0f, 1.0f}) {
    const float x = 0.5f + side * 0.18f;
    p.fill(shape::polygon({{(x - 0.1f) * s, 0.4f * s}, {(x + side * 0.05f) * s, 0.12f * s}, {(x + 0.1f) * s, 0.4f * s}}), fur);
    p.fill(shape::polygon({{(x - 0.04f) * s, 0.3f * s}, {(x + side * 0.04f) * s, 0.17f * s}, {(x + 0.05f) * s, 0.3f * s}}), kInk);
  }
  p.fill(shape::polygon({{0.2f * s, 0.42f * s}, {0.8f * s, 0.42f * s}, {0.5f * s, 0.8f * s}}), fur);
  p.fill(shape::ellipse({0.5f * s, 0.46f * s}, 0.3f * s, 0.16f * s), fur);
  p.fill(shape::polygon({{0.22f * s, 0.5f * s}, {0.5f * s, 0.56f * s}, {0.5f * s, 0.8f * s}}), rgb(0xFFFFFF));
  p.fill(shape::polygon({{0.78f * s, 0.5f * s}, {0.5f * s, 0.56f * s}, {0.5f * s, 0.8f * s}}), rgb(0xFFFFFF));
  eyes(p, s, 0.5f, 0.11f);
  p.fill(shape::circle({0.5f * s, 0.77f * s}, 0.035f * s), kInk);
}
}  // namespace

Raster paintAvatar(int size, int index) {
  // In C++ % keeps the sign of the dividend, so the second step lifts negatives into range: -1
  // becomes 11, the fox, and 13 becomes 1. The table lookups below rely on this.
  index = ((index % kAvatarCount) + kAvatarCount) % kAvatarCount;
  static constexpr uint32_t kAnimalBackgrounds[4] = {0x81D4FA, 0xC5E1A5, 0xCE93D8, 0xFFE082};
  const uint32_t bg = index < 8 ? kPeople[index].background : kAnimalBackgrounds[index - 8];
  Raster r(size, size);
  const float s = static_cast<float>(size);
  {
    Painter p(r);
    p.fill(shape::circle({s / 2, s / 2}, s / 2), Paint::linear({0, 0}, shade(rgb(bg), 1.2f), {0, s}, shade(rgb(bg), 0.85f)));
  }
  if (index < 8) {
    paintPerson(r, kPeople[index]);
  } else {
    Painter p(r);
    switch (index) {
      case 8: paintCat(p, s); break;
      case 9: paintBear(p, s); break;
      case 10: paintPanda(p, s); break;
      default: paintFox(p, s); break;
    }
  }
  // Keep everything inside the disc, then the rim.
  const Shape disc = shape::circle({s / 2, s / 2}, s / 2 - 0.5f);
  // The disc's radius is half a pixel short so that the fade ends at the picture's edge: at size
  // 100 coverage is 1 at radius 49, 0.5 at 49.5 and 0 at 50.
  r.mask([&](float x, float y) { return std::clamp(0.5f - disc.distance({x, y}), 0.0f, 1.0f); });
  Painter(r).fill(shape::stroke(shape::circle({s / 2, s / 2}, s / 2 - s * 0.025f), s * 0.04f), Color::rgb(0xFFFFFF));
  return r;
}

}  // namespace td::art
