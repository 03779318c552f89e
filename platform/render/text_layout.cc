/*
 * Breaks text into lines that fit a pixel width, then paints those lines into one raster. Layout
 * cuts the text at newlines, cuts each paragraph into words with their trailing spaces, and fills
 * a line until the next word no longer fits. Painting relies on the widths found by layout, so
 * both steps need the same font set and the same size, weight and wrap width.
 */
#include "platform/render/text_layout.h"

#include <algorithm>

namespace td {

namespace {
struct Measured {
  std::vector<utf8::Run> runs;
  int width = 0;
};

Measured measureWord(FontSet& fonts, std::string_view word, const TextStyle& st) {
  Measured m;
  m.runs = utf8::splitRuns(word);
  for (auto& r : m.runs) m.width += fonts.measure(r.text, r.emoji, st.pixelSize, st.bold);
  return m;
}

// Joins a run to the line's last one when both are plain or both emoji, so a line of plain words
// becomes a single run. The width is the caller's sum and is not measured again.
void appendRuns(TextLine& line, const std::vector<utf8::Run>& runs, int width) {
  for (auto& r : runs) {
    if (!line.runs.empty() && line.runs.back().emoji == r.emoji) line.runs.back().text += r.text;
    else line.runs.push_back(r);
  }
  line.width += width;
}

// Splits `text` into words, each keeping the spaces that follow it, so that joining them gives the text back.
std::vector<std::string> words(std::string_view text) {
  // Leading spaces become a word of their own: "  ab c" gives "  ", "ab " and "c".
  std::vector<std::string> out;
  std::string cur;
  bool inSpace = false;
  for (char ch : text) {
    const bool space = ch == ' ';
    if (!space && inSpace) {
      out.push_back(std::move(cur));
      cur.clear();
    }
    cur += ch;
    inSpace = space;
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

std::string rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

TextLines layoutText(FontSet& fonts, std::string_view text, const TextStyle& st) {
  TextLines out;
  size_t start = 0;
  // The <= lets empty text, or text ending in a newline, produce a last empty line that still
  // counts towards the height.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view para = text.substr(start, nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    TextLine line;
    // Closes the current line and starts a new one. It also runs at the end of a paragraph, so
    // spaces there are dropped as well.
    auto flush = [&] {
      // Trailing spaces take no room at a wrap.
      if (!line.runs.empty() && !line.runs.back().emoji) {
        std::string trimmed = rstrip(line.runs.back().text);
        if (trimmed.size() != line.runs.back().text.size()) {
          line.width -= fonts.measure(line.runs.back().text, false, st.pixelSize, st.bold) -
                        fonts.measure(trimmed, false, st.pixelSize, st.bold);
          line.runs.back().text = std::move(trimmed);
        }
      }
      out.width = std::max(out.width, line.width);
      out.lines.push_back(std::move(line));
      line = {};
    };
    for (const std::string& w : words(para)) {
      Measured m = measureWord(fonts, w, st);
      if (st.wrapWidth <= 0 || line.width + m.width <= st.wrapWidth ||
          (line.runs.empty() && m.width <= st.wrapWidth)) {
        appendRuns(line, m.runs, m.width);
        continue;
      }
      // With a wrap width of 100 and 60 used, a word of 44 whose bare width is 40 still fits. The
      // line then stands at 104 until flush takes the space off.
      const int bare = measureWord(fonts, rstrip(w), st).width;
      if (line.width + bare <= st.wrapWidth) {  // fits without its trailing space
        appendRuns(line, m.runs, m.width);
        continue;
      }
      if (!line.runs.empty()) flush();
      if (m.width <= st.wrapWidth || bare <= st.wrapWidth) {
        appendRuns(line, m.runs, m.width);
        continue;
      }
      // A word wider than the block: break it between codepoints.
      for (uint32_t cp : utf8::decode(w)) {
        Measured piece = measureWord(fonts, utf8::encode(cp), st);
        // An empty line takes a codepoint even if it is too wide, so the loop cannot emit empty
        // lines. At width 50 and 20 per codepoint, two go on a line.
        if (!line.runs.empty() && line.width + piece.width > st.wrapWidth) flush();
        appendRuns(line, piece.runs, piece.width);
      }
    }
    flush();
    start = nl + 1;
  }
  out.height = static_cast<int>(out.lines.size()) * fonts.lineSkip(st.pixelSize, st.bold);
  return out;
}

Raster paintText(FontSet& fonts, const TextLines& lines, const TextStyle& st) {
  // The block can exceed wrapWidth when a single codepoint does. The minimum of 1 keeps the raster
  // non-empty for empty text.
  const int width = std::max(1, st.wrapWidth > 0 ? std::max(st.wrapWidth, lines.width) : lines.width);
  const int skip = fonts.lineSkip(st.pixelSize, st.bold);
  const int glyphHeight = fonts.lineHeight(st.pixelSize, st.bold);
  Raster block(width, std::max(1, std::max(lines.height, glyphHeight)));
  int y = 0;
  for (const TextLine& line : lines.lines) {
    int x = 0;
    if (st.align == TextAlign::Center) x = (width - line.width) / 2;
    else if (st.align == TextAlign::Right) x = width - line.width;
    for (const utf8::Run& run : line.runs) {
      Raster piece = fonts.renderRun(run.text, run.emoji, st.pixelSize, st.bold, st.color);
      block.composite(piece, x, y);
      // Advances by the measured width that layout used, not by the raster's width.
      x += fonts.measure(run.text, run.emoji, st.pixelSize, st.bold);
    }
    y += skip;
  }
  return block;
}

}  // namespace td
