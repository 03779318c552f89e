// Room properties as another device wrote them (a room entered, a private room looked up by its code) and
// the bot plan text among them: whatever the keys, types and values, reading them never fails hard, and
// what is accepted lies in its range.
#include <cmath>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "match/bot_plan.h"
#include "online/room_properties.h"

namespace {

using namespace td;

PropertyValue valueFrom(td::fuzz::FuzzInput& in) {
  switch (in.below(4)) {
    case 0: return std::monostate{};
    case 1: return static_cast<int64_t>(in.int32()) * (in.flag() ? 1 : 65536);
    case 2: return in.text(1200);  // room data of any length (the hub bounds it at 4096)
    default: {  // something shaped like a plan: digits, commas, points and one semicolon
      static constexpr char kAlphabet[] = "0123456789,,,..;6-e";
      std::string plan;
      const size_t n = in.below(600);
      for (size_t i = 0; i < n && !in.empty(); ++i) plan += kAlphabet[in.below(sizeof kAlphabet - 1)];
      return plan;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  td::fuzz::FuzzInput in(data, size);
  Properties props;
  const size_t count = in.below(8);
  for (size_t i = 0; i < count && !in.empty(); ++i)
    props[in.oneOf({"m", "v", "bt", "fp", "pc", "rt"}, 4)] = valueFrom(in);

  const online::RoomEntry entry = online::readRoomEntry(props);
  FUZZ_CHECK(entry.firstPlayer >= 0 && entry.firstPlayer < online::kMaxSeats);
  if (entry.botPlan) {
    std::string why;
    if (auto plan = match::extractBotMoves(*entry.botPlan, &why)) {
      FUZZ_CHECK(!plan->diceValues.empty() && plan->diceValues.size() == plan->delays.size());
      FUZZ_CHECK(plan->diceValues.size() <= static_cast<size_t>(match::kBotPlanMaxLength));
      for (int v : plan->diceValues) FUZZ_CHECK(v >= 1 && v <= 6);
      for (float d : plan->delays) FUZZ_CHECK(std::isfinite(d) && d >= 0 && d <= 60);
    } else {
      FUZZ_CHECK(!why.empty());
    }
  }
  const online::PrivateListing listing = online::readPrivateListing(props);
  if (listing.stake) FUZZ_CHECK(*listing.stake >= 0);
  return 0;
}
