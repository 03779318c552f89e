// Text blocks: a string laid out in lines (hard breaks at '\n', words wrapped to a width, words longer than
// the width broken between characters), each line a row of plain and emoji runs, aligned left, centred or
// right within the block, and painted into one Raster. Sizes in pixels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/widgets.h"
#include "platform/render/font_set.h"
#include "platform/render/raster.h"
#include "platform/render/utf8.h"

namespace td {

struct TextStyle {
  int pixelSize = 32;
  bool bold = false;
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  int wrapWidth = 0;  // 0: no wrapping
};

struct TextLine {
  std::vector<utf8::Run> runs;
  int width = 0;
};

struct TextLines {
  std::vector<TextLine> lines;
  int width = 0;   // the widest line
  int height = 0;  // lines x line skip
};

TextLines layoutText(FontSet& fonts, std::string_view text, const TextStyle& style);
// The painted block: wrapWidth wide when wrapping (lines aligned inside), else as wide as the widest line.
Raster paintText(FontSet& fonts, const TextLines& lines, const TextStyle& style);

}  // namespace td
