// The bot plan of a room: one hundred die values and one hundred think times, drawn once by the room's
// creator and stored in the room as text, so that every device plays the bots alike:
//   "v1,v2,...,v100;d1,d2,...,d100"   values 1..6, delays in seconds with a point as decimal separator.
// Delays lie between max(turn / 10, 1.5) and turn * 0.125 (with a turn below 12 s the two bounds swap
// places and the draw lies between them). The text read back is room data from another device: it is
// checked whole, and a plan that is not well formed is refused rather than half read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {
class Random;
}

namespace td::match {

inline constexpr int kBotPlanLength = 100;
inline constexpr int kBotPlanMaxLength = 1000;  // a larger plan is refused as not ours

struct BotPlan {
  std::vector<int> diceValues;
  std::vector<float> delays;
};

// Draws a plan (die values first, then delays) and returns its text.
std::string generateBotMoves(Random& random, float playerTime);

// The plan as the fair dice's salt (match/fair_dice.h): "v1,v2,...,;d1,d2,...," with four decimals per delay.
std::string botPlanSalt(const BotPlan& plan);

// Reads a plan text. Both lists must be non-empty and of equal length, every value 1..6, every delay a
// finite number from 0 up to 60 seconds. On refusal `error` (when given) says why.
std::optional<BotPlan> extractBotMoves(std::string_view text, std::string* error = nullptr);

}  // namespace td::match
