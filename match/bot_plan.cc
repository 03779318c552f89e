/*
 * Draws a room's bot plan as text, reads such a text back and turns a plan into a salt. Writer and
 * reader meet in the text form: two lists split by ';', their items split by ','. The reader works
 * on views into the caller's text and fills a local plan, which it returns once both lists have
 * passed, so a refusal hands out no partial plan.
 */
#include "match/bot_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "match/match_events.h"
#include "platform/engine/random.h"

namespace td::match {

namespace {

// Keeps empty pieces: "1,,2" gives three and an empty text gives one, so the piece count is the
// separator count plus one.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t pos = text.find(sep, start);
    if (pos == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

// "12", "2.25", "0.5": digits with at most one point, no sign or exponent.
std::optional<float> parseDelay(std::string_view s) {
  if (s.empty() || s.size() > 16) return std::nullopt;
  int points = 0, digits = 0;
  // from_chars would also take "-1", "inf" and "nan", so the characters are tested first.
  for (char c : s) {
    if (c == '.') ++points;
    else if (c >= '0' && c <= '9') ++digits;
    else return std::nullopt;
  }
  if (points > 1 || digits == 0) return std::nullopt;
  float v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

std::string generateBotMoves(Random& random, float playerTime) {
  std::string out;
  for (int i = 0; i < kBotPlanLength; ++i) {
    if (i) out += ',';
    out += std::to_string(random.Range(1, 7));
  }
  out += ';';
  // A turn of 20 s gives 2.0 to 2.5; one of 10 s gives 1.5 and 1.25, hence the min and max at the
  // draw.
  const float lower = std::max(playerTime / 10.0f, 1.5f);
  const float upper = playerTime * 0.125f;
  for (int i = 0; i < kBotPlanLength; ++i) {
    if (i) out += ',';
    // Four decimals: every device reads back exactly the same float from this text.
    out += fmt::format("{:.4f}", random.Range(std::min(lower, upper), std::max(lower, upper)));
  }
  return out;
}

// The last number of each list gets a comma too: values 3,5 with delays 1.5,2 give
// "3,5,;1.5000,2.0000,", which is not the form generateBotMoves writes.
std::string botPlanSalt(const BotPlan& plan) {
  std::string out;
  for (int v : plan.diceValues) out += std::to_string(v) + ",";
  out += ";";
  for (float d : plan.delays) out += fmt::format("{:.4f},", d);
  return out;
}

std::optional<BotPlan> extractBotMoves(std::string_view text, std::string* error) {
  auto halves = split(text, ';');
  if (halves.size() != 2) {
    fail(error, fmt::format("expected one ';', found {}", halves.size() - 1));
    return std::nullopt;
  }
  auto values = split(halves[0], ',');
  auto delays = split(halves[1], ',');
  if (values.size() != delays.size() || values.size() > kBotPlanMaxLength) {
    fail(error, fmt::format("{} die values and {} delays", values.size(), delays.size()));
    return std::nullopt;
  }
  BotPlan plan;
  for (auto v : values) {
    auto n = parseDecimal(v);
    if (!n || *n < 1 || *n > 6) {
      fail(error, fmt::format("die value \"{}\" is not 1..6", v.substr(0, 16)));
      return std::nullopt;
    }
    plan.diceValues.push_back(*n);
  }
  for (auto d : delays) {
    auto f = parseDelay(d);
    if (!f || *f > 60.0f) {
      fail(error, fmt::format("delay \"{}\" is not a number of seconds up to 60", d.substr(0, 16)));
      return std::nullopt;
    }
    plan.delays.push_back(*f);
  }
  return plan;
}

}  // namespace td::match
