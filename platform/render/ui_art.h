// The user-interface pictures: stretchable panels, buttons, speech bubbles and backgrounds painted for the
// exact pixel rectangle they fill, and square icons (timer ring, arrow, star, crown, coin, place badges, ...).
#pragma once

#include <optional>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/render/glyph_source.h"
#include "platform/render/raster.h"

namespace td::art {

// `radius` in pixels; a negative radius takes the picture's own default.
Raster paintPanel(int width, int height, float radius, bool dark);
Raster paintButton(int width, int height, float radius, Color base);
Raster paintRounded(int width, int height, float radius);
Raster paintBubble(int width, int height, float radius);
Raster paintBackground(int width, int height, bool game);
Raster paintInputField(int width, int height, float radius);
// A locked home column: a dim strip with a lock in its middle.
Raster paintHomeLock(int width, int height);
// A pill with a coin at its left end: gold (first), silver (second) or dark (the coins tab).
Raster paintPrizePill(int width, int height, int kind);
// A ribbon banner for titles and the logo (texts go on top).
Raster paintRibbon(int width, int height);
Raster paintToggle(int width, int height, bool on);
// A square icon by its name (kTimerRing, kArrow, "place_2", ...); nullopt for other names. `glyphs` may be
// null (badge numbers are then drawn as dots).
std::optional<Raster> paintIcon(std::string_view name, int size, GlyphSource* glyphs);

}  // namespace td::art
