/*
 * Turns match events into room contents and back. The format functions join the fields without
 * checking them; the parse functions test the content's type first, then its fields, and return
 * either the event or the first reason for refusal. Events with a fixed number of plain fields go
 * through splitFields and readNumber, while a chat phrase and a friend request look for the outer
 * ';' themselves, because their free text may hold one. Nothing is kept between calls, so they can
 * be made in any order.
 */
#include "match/match_events.h"

#include <fmt/format.h>

#include <array>
#include <utility>
#include <vector>

namespace td::match {

namespace {

// The fields of an event text, split at every ';' (an empty text gives one empty field). No event has more
// than a few, so they are kept in place without allocating; `size` counts every field, also those past
// the kept ones, so a text with too many is still told apart.
struct Fields {
  // The longest form accepted below has 4 fields. Parsers compare size() first and index
  // afterwards, since operator[] does no range check.
  static constexpr size_t kKept = 8;
  // The views point into the text that was split, so that text must outlive them; parsers copy
  // what they keep into strings.
  std::array<std::string_view, kKept> kept{};
  size_t count = 0;
  size_t size() const { return count; }
  std::string_view operator[](size_t i) const { return kept[i]; }
  void add(std::string_view field) {
    if (count < kKept) kept[count] = field;
    ++count;
  }
};

// "6;2" gives two fields, while "6;2;" gives three with the last one empty, so a trailing ';' is
// refused by the field count.
Fields splitFields(std::string_view text) {
  Fields out;
  size_t start = 0;
  for (;;) {
    size_t pos = text.find(';', start);
    if (pos == std::string_view::npos) {
      // After a final ';' start equals the text's size, which substr allows: it yields an empty
      // field.
      out.add(text.substr(start));
      return out;
    }
    out.add(text.substr(start, pos - start));
    start = pos + 1;
  }
}

// Only lower-case digits pass, so one digest has just one accepted spelling. 64 digits stand for
// 32 bytes.
bool isHexDigest(std::string_view s) {
  if (s.size() != 64) return false;
  for (char ch : s)
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  return true;
}

// Null when the content is not a text; otherwise the pointer is valid as long as the content
// itself.
const std::string* textOf(const EventContent& c) { return std::get_if<std::string>(&c); }

std::string typeName(const EventContent& c) {
  // The index follows the order of the alternatives in EventContent, so reordering those would
  // make these names wrong.
  switch (c.index()) {
    case 0: return "nothing";
    case 1: return "an integer";
    default: return "a text";
  }
}

// T appears only in the result and cannot be deduced, so callers name the event type.
template <class T>
Parsed<T> wrongType(const EventContent& c, const char* expected) {
  return Parsed<T>::fail(fmt::format("expected {}, got {}", expected, typeName(c)));
}

// Reads field `name` as a decimal in [lo, hi).
bool readNumber(std::string_view field, const char* name, int lo, int hi, int& out, std::string& error) {
  auto v = parseDecimal(field);
  if (!v) {
    // At most 16 characters of a refused field are quoted, so a long text from another device
    // cannot flood the log.
    error = fmt::format("{} \"{}\" is not a decimal number", name, field.substr(0, 16));
    return false;
  }
  // `hi` itself is excluded: a throw is read with 1 and 7, so 6 passes and 7 gives "value 7 is
  // outside 1..6". With a lower bound other than 0 the second message replaces the first.
  if (*v < lo || *v >= hi) {
    error = fmt::format("{} {} is outside 0..{}", name, *v, hi - 1);
    if (lo != 0) error = fmt::format("{} {} is outside {}..{}", name, *v, lo, hi - 1);
    return false;
  }
  // `out` is written only on success.
  out = *v;
  return true;
}

}  // namespace

std::optional<int> parseDecimal(std::string_view text) {
  // Ten digits are enough for INT32_MAX, 2147483647, and the largest ten-digit number, 9999999999,
  // fits easily in 64 bits, so the sum cannot overflow before the check below. The limit counts
  // leading zeros too: "0000000007" is 7, but an eleventh character is refused.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + (ch - '0');
  }
  if (v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

std::string describeContent(const EventContent& c) {
  if (std::holds_alternative<std::monostate>(c)) return "nothing";
  if (auto* i = std::get_if<int32_t>(&c)) return fmt::format("int {}", *i);
  const std::string& t = std::get<std::string>(c);
  return fmt::format("text \"{}{}\"", t.substr(0, 64), t.size() > 64 ? "..." : "");
}

// ------------------------------------------------------------------ formatting

EventContent formatDiceThrown(const DiceThrown& e) {
  // An empty reveal selects the short form and drops seatThrow: value 6 by seat 2 becomes "6;2".
  // The receiver tells the forms apart by the number of fields.
  if (e.reveal.empty()) return fmt::format("{};{}", e.value, e.playerIndex);
  return fmt::format("{};{};{};{}", e.value, e.playerIndex, e.seatThrow, e.reveal);
}
EventContent formatDiceOpening(const DiceOpening& e) { return fmt::format("{};{}", e.playerIndex, e.digest); }
EventContent formatPawnMoved(const PawnMoved& e) {
  return fmt::format("{};{};{}", e.pawnIndex, e.playerIndex, e.steps);
}
// Sent as an integer and not as a text; parseTurnOver refuses "2" as a text.
EventContent formatTurnOver(const TurnOver& e) { return static_cast<int32_t>(e.playerIndex); }
// The id goes last, because the parser cuts at the last ';'.
EventContent formatChatPhrase(const ChatPhrase& e) { return e.phrase + ";" + e.senderId; }
EventContent formatChatEmoji(const ChatEmoji& e) { return fmt::format("{};{}", e.emojiIndex, e.senderId); }
EventContent formatFriendRequest(const FriendRequest& e) {
  return e.senderId + ";" + e.senderName + ";" + e.targetId;
}
// The id is the whole text, and the parser refuses one that holds a ';'.
EventContent formatSeatFinished(const SeatFinished& e) { return e.senderId; }
EventContent formatReady() { return int32_t{0}; }

// ------------------------------------------------------------------ parsing

Parsed<DiceThrown> parseDiceThrown(const EventContent& c, int seatCount) {
  const std::string* t = textOf(c);
  if (!t) return wrongType<DiceThrown>(c, "a text");
  auto f = splitFields(*t);
  // Three fields are refused too: a throw number without its reveal is no valid form.
  if (f.size() != 2 && f.size() != 4)
    return Parsed<DiceThrown>::fail(fmt::format("expected 2 or 4 fields, got {}", f.size()));
  DiceThrown e;
  std::string err;
  // The || stops at the first bad field, so `err` describes that one. The half-filled event is
  // dropped.
  if (!readNumber(f[0], "value", 1, 7, e.value, err) || !readNumber(f[1], "player index", 0, seatCount, e.playerIndex, err))
    return Parsed<DiceThrown>::fail(err);
  // In the short form seatThrow stays 0 and the reveal empty, which marks a throw without
  // fair-dice data.
  if (f.size() == 4) {
    if (!readNumber(f[2], "throw number", 1, INT32_MAX, e.seatThrow, err)) return Parsed<DiceThrown>::fail(err);
    if (!isHexDigest(f[3])) return Parsed<DiceThrown>::fail("the reveal is not 64 hex digits");
    e.reveal = std::string(f[3]);
  }
  return Parsed<DiceThrown>::ok(std::move(e));
}

// Serves both the commitment and the key event, which have the same form; the result does not say
// which it was, so the caller must go by the event code.
Parsed<DiceOpening> parseDiceOpening(const EventContent& c, int seatCount) {
  const std::string* t = textOf(c);
  if (!t) return wrongType<DiceOpening>(c, "a text");
  auto f = splitFields(*t);
  if (f.size() != 2) return Parsed<DiceOpening>::fail(fmt::format("expected 2 fields, got {}", f.size()));
  DiceOpening e;
  std::string err;
  if (!readNumber(f[0], "player index", 0, seatCount, e.playerIndex, err)) return Parsed<DiceOpening>::fail(err);
  if (!isHexDigest(f[1])) return Parsed<DiceOpening>::fail("the digest is not 64 hex digits");
  e.digest = std::string(f[1]);
  return Parsed<DiceOpening>::ok(std::move(e));
}

Parsed<PawnMoved> parsePawnMoved(const EventContent& c, int seatCount) {
  const std::string* t = textOf(c);
  if (!t) return wrongType<PawnMoved>(c, "a text");
  auto f = splitFields(*t);
  if (f.size() != 3) return Parsed<PawnMoved>::fail(fmt::format("expected 3 fields, got {}", f.size()));
  PawnMoved e;
  std::string err;
  // Pawn indices run from 0 to 3. The steps are the full throw, so they have the range of a die, 1
  // to 6.
  if (!readNumber(f[0], "pawn index", 0, kPawnsPerSeat, e.pawnIndex, err) ||
      !readNumber(f[1], "player index", 0, seatCount, e.playerIndex, err) ||
      !readNumber(f[2], "steps", 1, 7, e.steps, err))
    return Parsed<PawnMoved>::fail(err);
  return Parsed<PawnMoved>::ok(std::move(e));
}

Parsed<TurnOver> parseTurnOver(const EventContent& c, int seatCount) {
  const int32_t* i = std::get_if<int32_t>(&c);
  if (!i) return wrongType<TurnOver>(c, "an integer");
  // With a seatCount of 0 each index is refused, so no turn-over is accepted before there are
  // seats.
  if (*i < 0 || *i >= seatCount)
    return Parsed<TurnOver>::fail(fmt::format("player index {} is outside 0..{}", *i, seatCount - 1));
  return Parsed<TurnOver>::ok(TurnOver{*i});
}

Parsed<ChatPhrase> parseChatPhrase(const EventContent& c) {
  const std::string* t = textOf(c);
  if (!t) return wrongType<ChatPhrase>(c, "a text");
  // The id follows the last ';': a phrase such as ";D" stays whole.
  size_t pos = t->rfind(';');
  if (pos == std::string::npos) return Parsed<ChatPhrase>::fail("no sender id");
  // "a;b;42" gives the phrase "a;b" and the id "42". An empty phrase is let through; an empty id
  // is not.
  ChatPhrase e{t->substr(0, pos), t->substr(pos + 1)};
  if (e.senderId.empty()) return Parsed<ChatPhrase>::fail("empty sender id");
  return Parsed<ChatPhrase>::ok(std::move(e));
}

Parsed<ChatEmoji> parseChatEmoji(const EventContent& c) {
  const std::string* t = textOf(c);
  if (!t) return wrongType<ChatEmoji>(c, "a text");
  auto f = splitFields(*t);
  if (f.size() != 2) return Parsed<ChatEmoji>::fail(fmt::format("expected 2 fields, got {}", f.size()));
  ChatEmoji e;
  std::string err;
  // Only the sign and size are limited here, as the size of the emoji table is not known to the
  // parser.
  if (!readNumber(f[0], "emoji index", 0, INT32_MAX, e.emojiIndex, err)) return Parsed<ChatEmoji>::fail(err);
  e.senderId = std::string(f[1]);
  if (e.senderId.empty()) return Parsed<ChatEmoji>::fail("empty sender id");
  return Parsed<ChatEmoji>::ok(std::move(e));
}

Parsed<FriendRequest> parseFriendRequest(const EventContent& c) {
  const std::string* t = textOf(c);
  if (!t) return wrongType<FriendRequest>(c, "a text");
  size_t first = t->find(';');
  size_t last = t->rfind(';');
  // Equal positions mean a single ';', which makes two fields.
  if (first == std::string::npos || first == last) return Parsed<FriendRequest>::fail("expected 3 fields");
  // The name is everything between the outer separators: in "7;A;B;9" they stand at 1 and 5, so 3
  // characters from position 2 give "A;B", with ids "7" and "9". The name may be empty, the ids
  // may not.
  FriendRequest e{t->substr(0, first), t->substr(first + 1, last - first - 1), t->substr(last + 1)};
  if (e.senderId.empty() || e.targetId.empty()) return Parsed<FriendRequest>::fail("empty sender or target id");
  return Parsed<FriendRequest>::ok(std::move(e));
}

Parsed<SeatFinished> parseSeatFinished(const EventContent& c) {
  const std::string* t = textOf(c);
  if (!t) return wrongType<SeatFinished>(c, "a text");
  if (t->empty()) return Parsed<SeatFinished>::fail("empty sender id");
  if (t->find(';') != std::string::npos) return Parsed<SeatFinished>::fail("unexpected ';' in sender id");
  return Parsed<SeatFinished>::ok(SeatFinished{*t});
}

}  // namespace td::match
