// The emoji table of the chat: 6 packs of 12 pictures, pack 0 free (faces), then gestures, animals, food,
// games and hearts & sparkles. "emoji_<n>" is painted from the colour emoji font's picture of
// emojiCodepoint(n); the same codepoint can be written into a text (emojiUtf8) and draws alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace td::art {

// n is clamped to 0..kEmojiCount-1.
uint32_t emojiCodepoint(int n);
std::string emojiUtf8(int n);
std::string_view emojiPackTitle(int pack);  // "Smileys", ...

}  // namespace td::art
