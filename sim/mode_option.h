// The simulators' --mode option: the command-line name of one rule variant (board/rule_variant.h), or "all"
// for every variant in table order. The choices, the usage text and the error are made from the table, so a
// new variant is offered without touching the simulators.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_enums.h"

namespace td::sim {

// The modes `value` stands for; nullopt for a text that is neither a variant's name nor "all".
std::optional<std::vector<MyGameMode>> parseModeOption(std::string_view value);

// The choices as a usage line shows them: "classic|master|quick|all".
std::string modeOptionChoices();

// Why a value was refused: "--mode takes classic, master, quick or all".
std::string modeOptionError();

// The variant's command-line name, as the simulators' match lines show it; "?" for a value that is no variant.
std::string_view modeName(MyGameMode mode);

}  // namespace td::sim
