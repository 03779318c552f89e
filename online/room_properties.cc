/*
 * Builds the property sets that matchmaking rooms are searched for and created with, and turns the
 * properties of an existing room back into typed values. Both readers pass numbers through
 * boundedInt, which separates a missing value from an unusable one: the first is silent, the
 * second adds a line to the caller's problem list. A bad value never stops the reading, so the
 * remaining fields are still filled. Nothing is logged here; the problems travel back in the
 * result.
 */
#include "online/room_properties.h"

#include <fmt/format.h>

#include <limits>

#include "board/rule_variant.h"

namespace td::online {

namespace {

// The pointer refers into `props` and is valid only as long as that map is left unchanged.
const PropertyValue* find(const Properties& props, const char* key) {
  auto it = props.find(key);
  return it == props.end() ? nullptr : &it->second;
}

// For log lines: the value as text, cut short.
std::string shown(const PropertyValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return "no value";
  std::string t = propertyText(v);
  // Keeps a long value written by another device from swelling the log: 40 characters become the
  // first 32 and three dots.
  if (t.size() > 32) t = t.substr(0, 32) + "...";
  return "\"" + t + "\"";
}

// The integer of `key` when present and within [lo, hi]; a present value that is not gets a problem line.
std::optional<int64_t> boundedInt(const Properties& props, const char* key, int64_t lo, int64_t hi,
                                  std::vector<std::string>& problems) {
  const PropertyValue* v = find(props, key);
  if (!v || std::holds_alternative<std::monostate>(*v)) return std::nullopt;
  auto n = propertyInt(*v);
  // Both bounds are inclusive. The test for an empty result must come first, as the comparisons
  // read through it.
  if (!n || *n < lo || *n > hi) {
    problems.push_back(fmt::format("Room property \"{}\" = {} is not a number from {} to {}: ignored", key,
                                   shown(*v), lo, hi));
    return std::nullopt;
  }
  return n;
}

// The mode numbers are the rows of the variant table, 0 .. count - 1 (board/rule_variant.h).
std::optional<MyGameMode> modeOf(const Properties& props, std::vector<std::string>& problems) {
  // The range check is what makes the cast below sound: an enum value outside the variant table
  // never leaves this function.
  auto n = boundedInt(props, kRuleModeProperty, 0, board::kRuleVariantCount - 1, problems);
  if (!n) return std::nullopt;
  return static_cast<MyGameMode>(*n);
}

}  // namespace

Properties publicSearchProperties(const std::string& matchKey) { return {{kMatchKeyProperty, matchKey}}; }

RoomOptions publicRoomOptions(const std::string& matchKey, const std::string& botPlan, int firstPlayer,
                              int maxPlayers) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.isOpen = true;
  o.isVisible = true;
  // Only these names are shown in the lobby; the bot plan and first seat are read after entering.
  o.lobbyProperties = {kMatchKeyProperty, kVersionProperty};
  o.customProperties = {{kMatchKeyProperty, matchKey},
                        {kBotPlanProperty, botPlan},
                        {kFirstPlayerProperty, static_cast<int64_t>(firstPlayer)}};
  return o;
}

RoomOptions privateRoomOptions(int stake, MyGameMode mode) {
  RoomOptions o;
  o.maxPlayers = kPrivateRoomMaxPlayers;
  o.isOpen = true;
  o.isVisible = true;
  o.lobbyProperties = {kStakeProperty, kRuleModeProperty};
  o.customProperties = {{kStakeProperty, static_cast<int64_t>(stake)},
                        {kRuleModeProperty, static_cast<int64_t>(static_cast<int>(mode))}};
  return o;
}

RoomEntry readRoomEntry(const Properties& props) {
  RoomEntry e;
  e.mode = modeOf(props, e.problems);
  if (const PropertyValue* bt = find(props, kBotPlanProperty)) {
    if (auto* text = std::get_if<std::string>(bt)) e.botPlan = *text;
    else if (!std::holds_alternative<std::monostate>(*bt))
      e.problems.push_back(fmt::format("Room property \"{}\" is not a text: ignored", kBotPlanProperty));
  }
  // With four seats at most, 3 is accepted, while 4 adds a problem and leaves firstPlayer at 0.
  if (auto fp = boundedInt(props, kFirstPlayerProperty, 0, kMaxSeats - 1, e.problems))
    e.firstPlayer = static_cast<int>(*fp);
  return e;
}

PrivateListing readPrivateListing(const Properties& props) {
  PrivateListing l;
  // The upper limit is the largest int, so the narrowing below loses nothing.
  if (auto pc = boundedInt(props, kStakeProperty, 0, std::numeric_limits<int>::max(), l.problems))
    l.stake = static_cast<int>(*pc);
  l.mode = modeOf(props, l.problems);
  return l;
}

}  // namespace td::online
