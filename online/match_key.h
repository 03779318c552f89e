// The match key of a public room: the rule mode's name, the table kind's name and the stake in decimal,
// with nothing between ("ClassicTwoPlayer1000"). Two players meet exactly when their keys are equal, so
// the names are fixed texts, not whatever an enum printer would give.
#pragma once

#include <string>
#include <string_view>

#include "core/game_enums.h"

namespace td::online {

// The variant's name from the table of rule variants (board/rule_variant.h): "Classic", "Master", "Quick";
// the first row's name for a value that is no variant.
std::string_view modeName(MyGameMode mode);
// "TwoPlayer", "FourPlayer", "Private".
std::string_view typeName(MyGameType type);

std::string matchKey(MyGameMode mode, MyGameType type, int stake);

}  // namespace td::online
