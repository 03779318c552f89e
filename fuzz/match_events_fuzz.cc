// Match event contents as another device sends them: every parser takes any content (nothing, any integer,
// any text) without failing hard, and what it accepts formats back to a content it reads as the same event.
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "match/fair_dice.h"
#include "match/match_events.h"

namespace {

using namespace td;
using namespace td::match;

template <class Parse, class Format>
void roundTrip(const EventContent& content, Parse parse, Format format) {
  auto parsed = parse(content);
  if (!parsed) {
    FUZZ_CHECK(!parsed.error.empty());  // a refusal says why (it goes to the log)
    return;
  }
  auto again = parse(format(*parsed));
  FUZZ_CHECK(again && *again == *parsed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  td::fuzz::FuzzInput in(data, size);
  const int seats = 1 + static_cast<int>(in.below(4));
  EventContent content;
  switch (in.below(3)) {
    case 0: break;  // nothing
    case 1: content = in.int32(); break;
    default: content = in.rest(); break;
  }
  roundTrip(content, [&](const EventContent& c) { return parseDiceThrown(c, seats); }, formatDiceThrown);
  roundTrip(content, [&](const EventContent& c) { return parsePawnMoved(c, seats); }, formatPawnMoved);
  roundTrip(content, [&](const EventContent& c) { return parseDiceOpening(c, seats); }, formatDiceOpening);
  roundTrip(content, [&](const EventContent& c) { return parseTurnOver(c, seats); }, formatTurnOver);
  roundTrip(content, parseChatPhrase, formatChatPhrase);
  roundTrip(content, parseChatEmoji, formatChatEmoji);
  roundTrip(content, parseFriendRequest, formatFriendRequest);
  roundTrip(content, parseSeatFinished, formatSeatFinished);
  if (auto dice = parseDiceThrown(content, seats)) FUZZ_CHECK(dice->value >= 1 && dice->value <= 6 && dice->playerIndex < seats);
  if (auto move = parsePawnMoved(content, seats)) FUZZ_CHECK(move->pawnIndex >= 0 && move->pawnIndex < 4);
  if (auto opening = parseDiceOpening(content, seats)) FUZZ_CHECK(digestFromHex(opening->digest).has_value());
  if (const auto* text = std::get_if<std::string>(&content)) {
    (void)parseDecimal(*text);
    if (auto digest = digestFromHex(*text)) FUZZ_CHECK(digestFromHex(toHex(*digest)) == digest);
  }
  FUZZ_CHECK(describeContent(content).size() < 100);
  return 0;
}
