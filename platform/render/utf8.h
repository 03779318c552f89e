// UTF-8 helpers of the text drawing and the input fields: decoding (invalid bytes become U+FFFD, so that bad
// text from a peer draws as a replacement mark instead of breaking the line), encoding, and splitting a line
// into runs of plain text and of colour emoji, which come from different fonts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace td::utf8 {

std::vector<uint32_t> decode(std::string_view text);
std::string encode(uint32_t codepoint);
std::string encode(const std::vector<uint32_t>& codepoints);
size_t codepointCount(std::string_view text);
// `text` without its last codepoint (Backspace).
std::string dropLast(std::string_view text);

// Shown in colour from the emoji font: pictographs (U+1F000..U+1FAFF), the symbols that default to emoji
// presentation, and any symbol followed by U+FE0F.
bool isEmojiAt(const std::vector<uint32_t>& cps, size_t i);
// Joiners, variation selectors, skin tones and keycaps that belong to the emoji before them.
bool isEmojiJoiner(uint32_t cp);

struct Run {
  bool emoji = false;
  std::string text;
};
std::vector<Run> splitRuns(std::string_view text);

}  // namespace td::utf8
