// GlyphSource: what the art needs from the fonts — a colour emoji picture and a run of plain text — without
// knowing about SDL_ttf. FontSet provides it in the window; art painted without one draws no glyphs.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/render/raster.h"

namespace td {

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // The colour picture of one emoji codepoint at the font's own size; empty when the font lacks it.
  virtual Raster emoji(uint32_t codepoint) = 0;
  // One line of text at `pixelSize`, tightly sized; empty on failure.
  virtual Raster text(std::string_view utf8, int pixelSize, bool bold, Color color) = 0;
};

}  // namespace td
