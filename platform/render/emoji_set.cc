/*
 * Looks up emoji codepoints and pack titles in two fixed tables, pulling out-of-range numbers to
 * the nearest valid entry.
 */
#include "platform/render/emoji_set.h"

#include <algorithm>
#include <array>

#include "platform/render/art_names.h"
#include "platform/render/utf8.h"

namespace td::art {

namespace {
// The position is the number n, 12 to a pack: 25 is pack 2, second entry, 0x1F431. Reordering
// changes which picture an existing number shows, and a missing entry still compiles, leaving a
// zero at the end.
constexpr std::array<uint32_t, kEmojiCount> kCodepoints{
    // Smileys (free)
    0x1F600, 0x1F602, 0x1F60D, 0x1F60E, 0x1F61C, 0x1F622, 0x1F621, 0x1F631, 0x1F914, 0x1F634, 0x1F973, 0x1F607,
    // Gestures
    0x1F44D, 0x1F44E, 0x1F44F, 0x1F64F, 0x1F4AA, 0x1F44B, 0x1F44C, 0x1F91E, 0x1F91D, 0x1F44A, 0x1F64C, 0x1F919,
    // Animals
    0x1F436, 0x1F431, 0x1F98A, 0x1F43B, 0x1F43C, 0x1F428, 0x1F42F, 0x1F981, 0x1F438, 0x1F435, 0x1F427, 0x1F984,
    // Food
    0x1F355, 0x1F354, 0x1F35F, 0x1F32D, 0x1F369, 0x1F36A, 0x1F382, 0x1F366, 0x1F349, 0x1F353, 0x1F352, 0x1F37F,
    // Games
    0x1F3B2, 0x1F3C6, 0x1F947, 0x1F3AF, 0x1F3AE, 0x1F0CF, 0x1F389, 0x1F381, 0x1F48E, 0x1F4B0, 0x1F680, 0x1F525,
    // Hearts and sparkles
    0x1F496, 0x1F494, 0x1F4AF, 0x1F4A4, 0x1F4A5, 0x1F4AB, 0x1F31F, 0x1F308, 0x1F340, 0x1F339, 0x1F3B5, 0x1F451,
};
constexpr std::array<std::string_view, kEmojiPackCount> kTitles{"Smileys", "Gestures", "Animals", "Food", "Games", "Hearts"};
}  // namespace

// With 72 entries, -3 gives entry 0 and 100 gives entry 71.
uint32_t emojiCodepoint(int n) { return kCodepoints[std::clamp(n, 0, kEmojiCount - 1)]; }
std::string emojiUtf8(int n) { return utf8::encode(emojiCodepoint(n)); }
std::string_view emojiPackTitle(int pack) { return kTitles[std::clamp(pack, 0, kEmojiPackCount - 1)]; }

}  // namespace td::art
