// Text: UTF-8 from peers decodes safely, lines split into plain and emoji runs, and layout wraps words to
// the width, keeps hard breaks and breaks words too long for a line. Also the generated sound clips.
#include <gtest/gtest.h>

#include "platform/render/font_set.h"
#include "platform/render/sound_names.h"
#include "platform/render/sound_synth.h"
#include "platform/render/text_layout.h"
#include "platform/render/utf8.h"

namespace td {
namespace {

TEST(Utf8, DecodingReplacesBadBytesAndEncodingRoundTrips) {
  const std::pair<std::string, std::vector<uint32_t>> cases[] = {
      {"ab", {'a', 'b'}},
      {"\xC3\xA9", {0xE9}},
      {"\xF0\x9F\x8E\xB2", {0x1F3B2}},
      {"a\xFF" "b", {'a', 0xFFFD, 'b'}},             // stray byte
      {"\xC3", {0xFFFD}},                            // cut sequence
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},                // overlong '/'
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},    // surrogate
  };
  for (const auto& [text, cps] : cases) {
    EXPECT_EQ(utf8::decode(text), cps) << text;
    if (std::find(cps.begin(), cps.end(), 0xFFFD) == cps.end()) {
      EXPECT_EQ(utf8::encode(cps), text);
    }
  }
  EXPECT_EQ(utf8::dropLast("a\xF0\x9F\x8E\xB2"), "a");
  EXPECT_EQ(utf8::dropLast(""), "");
}

TEST(Utf8, RunsSeparateColourEmojiFromText) {
  using R = std::vector<std::pair<bool, std::string>>;
  auto runs = [](std::string_view s) {
    R out;
    for (auto& r : utf8::splitRuns(s)) out.push_back({r.emoji, r.text});
    return out;
  };
  EXPECT_EQ(runs("Hi \xF0\x9F\x98\x80!"), (R{{false, "Hi "}, {true, "\xF0\x9F\x98\x80"}, {false, "!"}}));
  // A heart with its emoji selector stays one emoji run; without it the symbol is text.
  EXPECT_EQ(runs("\xE2\x9D\xA4\xEF\xB8\x8F ok"), (R{{true, "\xE2\x9D\xA4\xEF\xB8\x8F"}, {false, " ok"}}));
  EXPECT_EQ(runs("\xE2\x9D\xA4"), (R{{false, "\xE2\x9D\xA4"}}));
  // A star that is an emoji by default; a thumbs up with a skin tone.
  EXPECT_EQ(runs("\xE2\xAD\x90"), (R{{true, "\xE2\xAD\x90"}}));
  EXPECT_EQ(runs("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), (R{{true, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}}));
  EXPECT_TRUE(runs("").empty());
}

TEST(TextLayout, WordsWrapToTheWidth) {
  FontSet fonts;
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  TextStyle st;
  st.pixelSize = 20;
  const int word = fonts.measure("word", false, 20, false);
  const int space = fonts.measure(" ", false, 20, false);
  auto lineTexts = [&](std::string_view text, int wrap) {
    st.wrapWidth = wrap;
    std::vector<std::string> out;
    for (const TextLine& l : layoutText(fonts, text, st).lines) {
      std::string s;
      for (auto& r : l.runs) s += r.text;
      out.push_back(s);
      if (wrap > 0) {
        EXPECT_LE(l.width, wrap) << s;
      }
    }
    return out;
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(lineTexts("word word word", 0), (L{"word word word"}));
  EXPECT_EQ(lineTexts("word word word", word * 2 + space + 1), (L{"word word", "word"}));
  EXPECT_EQ(lineTexts("word\nword", 0), (L{"word", "word"}));
  EXPECT_EQ(lineTexts("word\n\nword", 0), (L{"word", "", "word"}));
  // A word wider than the line is broken between letters.
  const L broken = lineTexts("abcdefghijklmnop", word);
  EXPECT_GT(broken.size(), 2u);
  std::string joined;
  for (auto& l : broken) joined += l;
  EXPECT_EQ(joined, "abcdefghijklmnop");
  // An emoji takes about a line's height of width and wraps like a word.
  const int emoji = fonts.measure("\xF0\x9F\x98\x80", true, 20, false);
  EXPECT_GT(emoji, 10);
  EXPECT_LT(emoji, 40);
  EXPECT_EQ(lineTexts("word \xF0\x9F\x98\x80", word + space + emoji / 2), (L{"word", "\xF0\x9F\x98\x80"}));
  st.wrapWidth = 0;
  EXPECT_EQ(layoutText(fonts, "a\nb\nc", st).height, 3 * fonts.lineSkip(20, false));
}

TEST(SoundSynth, EveryClipIsAShortAudibleTone) {
  for (const char* name : {sound::kDice, sound::kStep, sound::kKill, sound::kHome, sound::kTurn, sound::kWarning,
                           sound::kClick, sound::kWin, sound::kLose, sound::kJoin, sound::kLeft, sound::kCoins,
                           sound::kMessage, sound::kSpin, sound::kError}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(sound::isKnownClip(name));
    const auto samples = sound::synthesize(name, 44100);
    EXPECT_GT(samples.size(), 44100u / 100);
    EXPECT_LT(samples.size(), 44100u * 2);
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000);
    // Starts and ends quietly (no click).
    EXPECT_LT(std::abs(samples.front()), 2000);
    EXPECT_LT(std::abs(samples.back()), 2000);
  }
  for (const char* alias : {"dice_roll", "my_turn", "opponent_turn", "player_join", "player_left", "timer_warning",
                            "pawn_killed", "pawn_home", "pawn_step_1", "pawn_step_2"})
    EXPECT_TRUE(sound::isKnownClip(alias)) << alias;
  EXPECT_EQ(sound::synthesize("pawn_killed", 22050), sound::synthesize(sound::kKill, 22050));
  EXPECT_FALSE(sound::isKnownClip("dcie"));
  EXPECT_FALSE(sound::synthesize("dcie", 22050).empty());
  EXPECT_EQ(sound::synthesize(sound::kDice, 22050), sound::synthesize(sound::kDice, 22050));
}

}  // namespace
}  // namespace td
