/*
 * Converts between UTF-8 bytes and codepoints, and cuts a line into runs by the font they need.
 * Counting, dropping the last codepoint and splitting all decode first, and what they keep is
 * encoded again, so malformed input comes back as U+FFFD marks rather than as its own bytes. No
 * state is kept between calls.
 */
#include "platform/render/utf8.h"

#include <algorithm>
#include <array>

namespace td::utf8 {

std::vector<uint32_t> decode(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    uint32_t cp = 0, min = 0;
    // A stray continuation byte or 0xF8 and above matches no branch and leaves len at 0, which
    // marks it invalid. min is the smallest value that needs this length.
    if (b0 < 0x80) len = 1, cp = b0;
    else if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07, min = 0x10000;
    // Must come before the loop, which reads s[i + k] without a bounds check of its own.
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      if ((b & 0xC0) != 0x80) ok = false;
      else cp = cp << 6 | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 gives 0, below 0x80), surrogates and values past the Unicode
    // range.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips only one byte, so a good character after a broken lead survives: E2 41 gives U+FFFD,
      // then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string encode(uint32_t cp) {
  std::string out;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string encode(const std::vector<uint32_t>& cps) {
  std::string out;
  for (uint32_t cp : cps) out += encode(cp);
  return out;
}

size_t codepointCount(std::string_view text) { return decode(text).size(); }

// Removes one codepoint, not one visible sign: an emoji with a skin tone loses only the tone.
// Empty text stays empty.
std::string dropLast(std::string_view text) {
  auto cps = decode(text);
  if (!cps.empty()) cps.pop_back();
  return encode(cps);
}

namespace {
// Symbols below U+1F000 that are shown as emoji even without U+FE0F.
constexpr std::array<uint32_t, 60> kDefaultEmoji{
    0x231A, 0x231B, 0x23E9, 0x23EA, 0x23EB, 0x23EC, 0x23F0, 0x23F3, 0x25FD, 0x25FE, 0x2614, 0x2615,
    0x2648, 0x2649, 0x264A, 0x264B, 0x264C, 0x264D, 0x264E, 0x264F, 0x2650, 0x2651, 0x2652, 0x2653,
    0x267F, 0x2693, 0x26A1, 0x26AA, 0x26AB, 0x26BD, 0x26BE, 0x26C4, 0x26C5, 0x26CE, 0x26D4, 0x26EA,
    0x26F2, 0x26F3, 0x26F5, 0x26FA, 0x26FD, 0x2705, 0x270A, 0x270B, 0x2728, 0x274C, 0x274E, 0x2753,
    0x2754, 0x2755, 0x2757, 0x2795, 0x2796, 0x2797, 0x27B0, 0x27BF, 0x2B1B, 0x2B1C, 0x2B50, 0x2B55};
}  // namespace

bool isEmojiJoiner(uint32_t cp) {
  return cp == 0x200D || cp == 0xFE0F || cp == 0x20E3 || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
         (cp >= 0xE0020 && cp <= 0xE007F);
}

// The caller must keep i below cps.size(). U+2764 alone is plain text, but counts as emoji when
// U+FE0F follows.
bool isEmojiAt(const std::vector<uint32_t>& cps, size_t i) {
  const uint32_t cp = cps[i];
  if (cp >= 0x1F000 && cp <= 0x1FAFF) return true;
  if (std::find(kDefaultEmoji.begin(), kDefaultEmoji.end(), cp) != kDefaultEmoji.end()) return true;
  const bool symbol = (cp >= 0x2190 && cp <= 0x2BFF) || cp == 0x00A9 || cp == 0x00AE || cp == 0x3030 || cp == 0x303D;
  return symbol && i + 1 < cps.size() && cps[i + 1] == 0xFE0F;
}

std::vector<Run> splitRuns(std::string_view text) {
  const auto cps = decode(text);
  std::vector<Run> runs;
  bool inEmoji = false;
  for (size_t i = 0; i < cps.size(); ++i) {
    bool emoji = isEmojiAt(cps, i);
    // A joiner stays with the emoji it follows; after a ZWJ the next pictograph joins too.
    if (!emoji && inEmoji && isEmojiJoiner(cps[i])) emoji = true;
    // A run opens only when the kind changes, so neighbouring runs always differ in kind. A joiner
    // after plain text stays in the plain run.
    if (runs.empty() || runs.back().emoji != emoji) runs.push_back({emoji, {}});
    runs.back().text += encode(cps[i]);
    inEmoji = emoji;
  }
  return runs;
}

}  // namespace td::utf8
