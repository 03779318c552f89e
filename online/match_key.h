// The match key of a public room: the rule mode's name, the table kind's name and the stake in decimal,
// with nothing between ("ClassicTwoPlayer1000"). Two players meet exactly when their keys are equal, so
// the names are fixed texts, not whatever an enum printer would give.
#pragma once

#include <string>
#include <string_view>

#include "core/game_enums.h"

namespace td::online {

// "Classic", "Master", "Quick".
std::string_view modeName(MyGameMode mode);
// "TwoPlayer", "FourPlayer", "Private".
std::string_view typeName(MyGameType type);

std::string matchKey(MyGameMode mode, MyGameType type, int stake);

// A mode number read from a room ("rt"): 0, 1 or 2; anything else is not a mode.
bool isModeValue(long long value);

}  // namespace td::online
