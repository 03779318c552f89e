// ArtLibrary: paints the named pictures of art_names.h at the pixel size they are drawn at, so that every
// picture is crisp on any window. Fixed pictures are square: they are painted max(width, height) wide and
// the renderer stretches them into the object's rectangle. Stretchable pictures (panels, buttons, bubbles,
// backgrounds, "rounded", "white") are painted for the exact rectangle, rounded corners keeping their radius.
// Emoji and badge numbers need a GlyphSource (the fonts); without one emoji draw as a plain disc.
#pragma once

#include <string_view>

#include "platform/render/glyph_source.h"
#include "platform/render/raster.h"

namespace td {

class ArtLibrary {
 public:
  explicit ArtLibrary(GlyphSource* glyphs = nullptr) : glyphs_(glyphs) {}

  static bool isStretchable(std::string_view name);
  // An empty Raster for names the library does not know. `cornerRadius` in pixels; < 0 takes the picture's
  // own default (it matters for stretchable pictures only).
  Raster paint(std::string_view name, int width, int height, float cornerRadius = -1) const;

 private:
  GlyphSource* glyphs_;
};

}  // namespace td
