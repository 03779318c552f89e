// The match events that devices of one room send each other: codes, the content of each, and the checked
// parsing of what arrives. Every event carries a content that is nothing, a 32-bit integer or a text; texts
// join decimal numbers and ids with ";". Formatting is exact (a throw of 6 by seat 2 is "6;2"). Parsing is
// where untrusted input enters the match: a content of the wrong type, with missing or extra fields, with
// a number that is not plain decimal or lies outside the tables the receiver holds is refused with a reason
// that the receiver logs before dropping the event. Nothing here touches a scene or a service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace td::match {

// Content of a room event: nothing, a 32-bit signed integer, or a text.
using EventContent = std::variant<std::monostate, int32_t, std::string>;

// The codes devices exchange. Codes not listed are ignored by every receiver.
enum EventCode : uint8_t {
  kDiceThrown = 50,          // text "value;playerIndex", with fair dice ";seatThrow;reveal" (match/fair_dice.h)
  kPawnMoved = 51,           // text "pawnIndex;playerIndex;steps"
  kDiceCommitment = 60,      // text "playerIndex;commitment": the seat's dice chain, 64 hex digits
  kDiceKey = 61,             // text "playerIndex;key": the chain's first element, 64 hex digits
  kStartPrivateMatch = 171,  // nothing
  kTurnOver = 172,           // integer: the sender's player index
  kBotsAdded = 173,          // nothing
  kStartPublicMatch = 174,   // nothing
  kChatPhrase = 175,         // text "phrase;senderId" (the phrase may itself hold ';')
  kChatEmoji = 176,          // text "emojiIndex;senderId"
  kFriendRequest = 177,      // text "senderId;senderDisplayName;targetId"
  kSeatFinished = 178,       // text "senderId"
  kReady = 179,              // integer 0
  kFriendAddedInMatch = 192, // integer 1, nobody acts on it
  kOwnerSceneStarted = 198,  // nothing, nobody acts on it
};

inline constexpr int kPawnsPerSeat = 4;

// A parse result: a value, or the reason it was refused.
template <class T>
struct Parsed {
  std::optional<T> value;
  std::string error;
  explicit operator bool() const { return value.has_value(); }
  const T& operator*() const { return *value; }
  const T* operator->() const { return &*value; }
  static Parsed fail(std::string why) { return Parsed{std::nullopt, std::move(why)}; }
  static Parsed ok(T v) { return Parsed{std::move(v), {}}; }
};

struct DiceThrown {
  int value = 0;        // 1..6
  int playerIndex = 0;  // seat that throws
  // What the fair-dice check needs (match/fair_dice.h): the seat's throw number, from 1, and the chain
  // element it reveals, 64 hex digits. Empty reveal: the bare "value;playerIndex" form.
  int seatThrow = 0;
  std::string reveal;
  friend bool operator==(const DiceThrown&, const DiceThrown&) = default;
};
// Events 60 and 61: a seat's dice commitment or key.
struct DiceOpening {
  int playerIndex = 0;
  std::string digest;  // 64 hex digits
  friend bool operator==(const DiceOpening&, const DiceOpening&) = default;
};
struct PawnMoved {
  int pawnIndex = 0;    // 0..3 in the seat's pawn array
  int playerIndex = 0;  // seat that moves
  int steps = 0;        // the full throw, 1..6, before a joint halves it
  friend bool operator==(const PawnMoved&, const PawnMoved&) = default;
};
struct TurnOver {
  int playerIndex = 0;  // the seat whose turn ended
  friend bool operator==(const TurnOver&, const TurnOver&) = default;
};
struct ChatPhrase {
  std::string phrase;
  std::string senderId;
  friend bool operator==(const ChatPhrase&, const ChatPhrase&) = default;
};
struct ChatEmoji {
  int emojiIndex = 0;  // >= 0; an index past the table shows its last entry
  std::string senderId;
  friend bool operator==(const ChatEmoji&, const ChatEmoji&) = default;
};
struct FriendRequest {
  std::string senderId;
  std::string senderName;  // may hold ';': the ids are the first and the last field
  std::string targetId;
  friend bool operator==(const FriendRequest&, const FriendRequest&) = default;
};
struct SeatFinished {
  std::string senderId;
  friend bool operator==(const SeatFinished&, const SeatFinished&) = default;
};

// --- formatting (what a sender raises)
EventContent formatDiceThrown(const DiceThrown& e);
EventContent formatPawnMoved(const PawnMoved& e);
EventContent formatDiceOpening(const DiceOpening& e);
EventContent formatTurnOver(const TurnOver& e);
EventContent formatChatPhrase(const ChatPhrase& e);
EventContent formatChatEmoji(const ChatEmoji& e);
EventContent formatFriendRequest(const FriendRequest& e);
EventContent formatSeatFinished(const SeatFinished& e);
EventContent formatReady();

// --- parsing (what a receiver accepts). `seatCount` bounds player indices.
Parsed<DiceThrown> parseDiceThrown(const EventContent& c, int seatCount);
Parsed<PawnMoved> parsePawnMoved(const EventContent& c, int seatCount);
Parsed<DiceOpening> parseDiceOpening(const EventContent& c, int seatCount);
Parsed<TurnOver> parseTurnOver(const EventContent& c, int seatCount);
Parsed<ChatPhrase> parseChatPhrase(const EventContent& c);
Parsed<ChatEmoji> parseChatEmoji(const EventContent& c);
Parsed<FriendRequest> parseFriendRequest(const EventContent& c);
Parsed<SeatFinished> parseSeatFinished(const EventContent& c);

// A plain decimal number: digits only (no sign, no space), fitting in 31 bits. Leading zeros are accepted.
std::optional<int> parseDecimal(std::string_view text);

// For log lines: "nothing", "int 7" or "text \"...\"" (texts cut at 64 characters).
std::string describeContent(const EventContent& c);

}  // namespace td::match
