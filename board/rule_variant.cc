/*
 * Answers from kRuleVariants alone, so a new row there needs no change here.
 */
#include "board/rule_variant.h"

namespace td::board {

std::optional<MyGameMode> modeFromCommandLine(std::string_view text) {
  // The match is exact and case-sensitive: "Quick" finds no row.
  for (const RuleVariantRow& row : kRuleVariants)
    if (row.commandLine == text) return row.mode;
  return std::nullopt;
}

std::vector<MyGameMode> allModes() {
  std::vector<MyGameMode> modes;
  for (const RuleVariantRow& row : kRuleVariants) modes.push_back(row.mode);
  return modes;
}

}  // namespace td::board
