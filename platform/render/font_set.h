// FontSet: the fonts of the window — DejaVu Sans (regular and bold) for text and Noto Color Emoji for the
// emoji runs — opened once and sized per request (sizes are pixels). SDL_ttf has no fallback between fonts,
// so text is split into runs (utf8::splitRuns) and each run is measured and drawn with its own font; the
// emoji font has one fixed bitmap size, so its pictures are scaled to the line. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/render/glyph_source.h"

typedef struct _TTF_Font TTF_Font;

namespace td {

class FontSet : public GlyphSource {
 public:
  struct Paths {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  };
  FontSet() : FontSet(Paths{}) {}
  explicit FontSet(const Paths& paths);
  ~FontSet() override;
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // The text font opened; without it nothing is drawn. The emoji font is optional.
  bool ok() const { return regular_ != nullptr; }
  bool hasEmoji() const { return emoji_ != nullptr; }
  const std::string& error() const { return error_; }

  // Height of one line (line skip) and of the glyph box at `px`.
  int lineSkip(int px, bool bold);
  int lineHeight(int px, bool bold);
  // Width of a run at `px`: plain text, or emoji scaled to the line height.
  int measure(std::string_view run, bool emoji, int px, bool bold);
  // A run drawn `lineHeight` tall (emoji) or in the text font (plain), straight colour; empty on failure.
  Raster renderRun(std::string_view run, bool emoji, int px, bool bold, Color color);

  Raster emoji(uint32_t codepoint) override;
  Raster text(std::string_view utf8, int pixelSize, bool bold, Color color) override;

 private:
  TTF_Font* sized(bool bold, int px);
  TTF_Font* regular_ = nullptr;
  TTF_Font* bold_ = nullptr;
  TTF_Font* emoji_ = nullptr;
  int regularSize_ = 0, boldSize_ = 0;
  bool ttfStarted_ = false;
  std::string error_;
};

}  // namespace td
