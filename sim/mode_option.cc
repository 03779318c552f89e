/*
 * Maps the --mode text to variants and a variant back to its name. "all" is tested before the
 * table lookup, so it takes precedence over a row's name.
 */
#include "sim/mode_option.h"

#include "board/rule_variant.h"

namespace td::sim {

namespace {

constexpr std::string_view kAll = "all";

}  // namespace

std::optional<std::vector<MyGameMode>> parseModeOption(std::string_view value) {
  if (value == kAll) return board::allModes();
  if (auto mode = board::modeFromCommandLine(value)) return std::vector<MyGameMode>{*mode};
  return std::nullopt;
}

std::string modeOptionChoices() {
  std::string out;
  for (const board::RuleVariantRow& row : board::kRuleVariants) (out += row.commandLine) += '|';
  return out += kAll;
}

std::string modeOptionError() {
  std::string out = "--mode takes ";
  for (const board::RuleVariantRow& row : board::kRuleVariants) (out += row.commandLine) += ", ";
  // Cuts the ", " left after the last name, so "master, quick, " ends in "quick" before " or all"
  // follows.
  out.resize(out.size() - 2);
  return (out += " or ") += kAll;
}

std::string_view modeName(MyGameMode mode) {
  const board::RuleVariantRow* row = board::findVariant(mode);
  return row ? row->commandLine : "?";
}

}  // namespace td::sim
