// Match event contents: exact formats, and the refusal of every malformed content a peer could send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/match_events.h"

namespace td::match {
namespace {

// Pins the contents that the format functions build and checks that the parse functions read them
// back or refuse them. Most contents are text fields joined by ';', while turn-over and ready are
// plain integers. Parsers of events that name a seat number also take the table's seat count, so
// the same content can pass at one table and be refused at a smaller one. The refusal tests walk
// tables of Bad rows, whose labels are printed when an expectation fails.
TEST(MatchEvents, FormatsAreExact) {
  EXPECT_EQ(formatDiceThrown({1, 0}), EventContent(std::string("1;0")));
  EXPECT_EQ(formatDiceThrown({6, 2}), EventContent(std::string("6;2")));
  EXPECT_EQ(formatPawnMoved({0, 3, 6}), EventContent(std::string("0;3;6")));
  EXPECT_EQ(formatPawnMoved({3, 0, 5}), EventContent(std::string("3;0;5")));
  EXPECT_EQ(formatTurnOver({2}), EventContent(int32_t{2}));
  EXPECT_EQ(formatChatPhrase({";D", "abc"}), EventContent(std::string(";D;abc")));
  EXPECT_EQ(formatChatEmoji({13, "abc"}), EventContent(std::string("13;abc")));
  EXPECT_EQ(formatFriendRequest({"me", "My Name", "you"}), EventContent(std::string("me;My Name;you")));
  EXPECT_EQ(formatSeatFinished({"me"}), EventContent(std::string("me")));
  EXPECT_EQ(formatReady(), EventContent(int32_t{0}));
}

TEST(MatchEvents, EveryFormatParsesBackToItself) {
  for (int seat = 0; seat < 4; ++seat)
    for (int v = 1; v <= 6; ++v) {
      // The text puts the value before the seat, so {v, seat} of 6 and 2 travels as "6;2"; a pawn
      // move puts the seat in the middle.
      EXPECT_EQ(*parseDiceThrown(formatDiceThrown({v, seat}), 4), (DiceThrown{v, seat}));
      for (int pawn = 0; pawn < 4; ++pawn)
        EXPECT_EQ(*parsePawnMoved(formatPawnMoved({pawn, seat, v}), 4), (PawnMoved{pawn, seat, v}));
    }
  EXPECT_EQ(*parseTurnOver(formatTurnOver({3}), 4), TurnOver{3});
  // A phrase that holds ';' stays whole: the id is what follows the last ';'.
  for (std::string phrase : {";D", "Hi", ";;", "", "a;b;c"})
    EXPECT_EQ(*parseChatPhrase(formatChatPhrase({phrase, "id7"})), (ChatPhrase{phrase, "id7"}));
  EXPECT_EQ(*parseChatEmoji(formatChatEmoji({1000, "x"})), (ChatEmoji{1000, "x"}));
  // The sender ends at the first ';' and the target starts after the last, so "a;N;a;me;b" still
  // gives the name "N;a;me".
  EXPECT_EQ(*parseFriendRequest(formatFriendRequest({"a", "N;a;me", "b"})), (FriendRequest{"a", "N;a;me", "b"}));
  EXPECT_EQ(*parseSeatFinished(formatSeatFinished({"abc"})), SeatFinished{"abc"});
}

struct Bad {
  const char* what;
  EventContent content;
};

// Gives the content its string form, so text("1") and int32_t{1} differ in type even where the
// number is the same.
EventContent text(const char* s) { return std::string(s); }

TEST(MatchEvents, MalformedSeatEventsAreRefusedWithAReason) {
  // With three seats the valid indices are 0 to 2, which makes 3 the first refused seat in each
  // table below.
  const int seats = 3;
  const std::vector<Bad> dice = {
      {"integer", int32_t{5}}, {"nothing", std::monostate{}}, {"one field", text("5")},
      {"three fields", text("5;1;1")}, {"value 0", text("0;1")}, {"value 7", text("7;1")},
      {"negative seat", text("3;-1")}, {"seat past the table", text("3;3")}, {"letters", text("x;1")},
      {"empty", text("")}, {"space", text(" 3;1")}, {"overflow", text("3;99999999999")},
      {"sign", text("+3;1")}};
  for (auto& b : dice) {
    auto p = parseDiceThrown(b.content, seats);
    EXPECT_FALSE(p) << b.what;
    // A refused result must also say why; the other malformed-content loops check only the
    // refusal.
    EXPECT_FALSE(p.error.empty()) << b.what;
  }
  // More fields than the splitter keeps in place are still all counted.
  EXPECT_EQ(parseDiceThrown(text("1;0;1;1;1;1;1;1;1;1;1;1"), seats).error, "expected 2 or 4 fields, got 12");
  // Pawns run from 0 to 3 and steps from 1 to 6. The trailing ';' row fails because it adds a
  // fourth, empty field.
  const std::vector<Bad> moves = {
      {"integer", int32_t{1}}, {"two fields", text("1;2")}, {"pawn 4", text("4;0;3")},
      {"pawn -1", text("-1;0;3")}, {"seat 3 of 3", text("1;3;3")}, {"steps 0", text("1;0;0")},
      {"steps 7", text("1;0;7")}, {"trailing ;", text("1;0;3;")}};
  for (auto& b : moves) EXPECT_FALSE(parsePawnMoved(b.content, seats)) << b.what;
  // The text "1" is refused although seat 1 exists: the content type has to be an integer.
  const std::vector<Bad> turns = {
      {"text", text("1")}, {"nothing", std::monostate{}}, {"negative", int32_t{-1}}, {"past the table", int32_t{3}},
      {"huge", int32_t{INT32_MAX}}};
  for (auto& b : turns) EXPECT_FALSE(parseTurnOver(b.content, seats)) << b.what;
  EXPECT_TRUE(parseTurnOver(int32_t{2}, seats));
}

TEST(MatchEvents, MalformedChatFriendAndFinishEventsAreRefused) {
  // The id is required but the phrase is not: "hello;" is refused, while an empty phrase with an
  // id passes the round trip above.
  const std::vector<Bad> phrases = {{"integer", int32_t{1}}, {"no id", text("hello")}, {"empty id", text("hello;")}};
  for (auto& b : phrases) EXPECT_FALSE(parseChatPhrase(b.content)) << b.what;
  // 4294967296 is 2^32, which would wrap to emoji 0 if it were cut to 32 bits instead of refused.
  const std::vector<Bad> emoji = {{"integer", int32_t{3}}, {"negative", text("-1;id")}, {"letters", text("a;id")},
                                  {"no id", text("3")}, {"empty id", text("3;")}, {"extra field", text("3;id;x")},
                                  {"overflow", text("4294967296;id")}};
  for (auto& b : emoji) EXPECT_FALSE(parseChatEmoji(b.content)) << b.what;
  const std::vector<Bad> friends = {{"integer", int32_t{1}}, {"two fields", text("a;b")}, {"one field", text("a")},
                                    {"empty sender", text(";n;b")}, {"empty target", text("a;n;")}};
  for (auto& b : friends) EXPECT_FALSE(parseFriendRequest(b.content)) << b.what;
  // A finish event is a single id, so a ';' in it counts as a second field.
  const std::vector<Bad> finishes = {{"integer", int32_t{0}}, {"nothing", std::monostate{}}, {"empty", text("")},
                                     {"two fields", text("a;b")}};
  for (auto& b : finishes) EXPECT_FALSE(parseSeatFinished(b.content)) << b.what;
}

TEST(MatchEvents, DecimalParsingAcceptsDigitsOnly) {
  EXPECT_EQ(parseDecimal("0"), 0);
  EXPECT_EQ(parseDecimal("2147483647"), 2147483647);
  // Leading zeros are read as decimal, not octal, and are no reason to refuse.
  EXPECT_EQ(parseDecimal("007"), 7);
  // 2147483648 is one past the largest int32_t, the value accepted above.
  for (const char* s : {"", "-1", "+1", "1 ", "1.5", "2147483648", "99999999999", "0x10"})
    EXPECT_FALSE(parseDecimal(s)) << s;
}

}  // namespace
}  // namespace td::match
