// The rule variants of a match, in one table: per variant its mode value, its names and the rules it changes
// on the board. Every list of variants, name lookup, bound on a mode number, command-line parse and the mode
// toggles of the menu screens read this table, so a new variant is an enum value and a row here (and the rule
// it brings, when it needs a new flag).
//
// Variant: what each rule variant of a match changes on the board. The rules (move_rules.h) and the execution
// of moves (board_state.h) read only this, never the mode itself; so do the match scene's rule checks.
//
//                                               Classic  Master  Quick
//   joints        two own pawns stopping on one unprotected square join      no       yes     no
//   captureAll    a stop captures every opponent pawn, not only a lone one   no       yes     no
//   homeLock      the home stretch opens after the seat's first capture      no       yes     yes
//   pawnsToFinish pawns a seat brings home to finish its match               4        4       1
//   quickBotScore a bot rates every board pawn 500 once its home is open     no       no      yes
#pragma once

#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "core/game_enums.h"

namespace td::board {

struct Variant {
  bool joints = false;
  bool captureAll = false;
  bool homeLock = false;
  int pawnsToFinish = 4;
  bool quickBotScore = false;

  bool operator==(const Variant&) const = default;
};

// One rule variant. The texts travel or are looked up by others, so they are fixed:
//   name          the caption of its mode toggle, and its part of a public room's match key and of log lines
//                 ("ClassicTwoPlayer1000", online/match_key.h): players meet only when these agree
//   commandLine   its value of the simulator's --mode option
//   toggleName    the object name of its mode toggle on the table list and the configuration screen
//                 (".../ModeToggles/Classic"), by which scripts and tests tap it
//   help          the rules in a few lines for a new player, shown on the configuration screen while the
//                 variant is chosen
struct RuleVariantRow {
  MyGameMode mode;
  std::string_view name;
  std::string_view commandLine;
  std::string_view toggleName;
  Variant rules;
  std::string_view help;
};

// What a padlock on a home column means, in one line (a tap on it in a match says so).
inline constexpr std::string_view kHomeLockHelp = "Locked: this home column opens with this colour's first capture";

// In mode-value order from 0: the mode number a room carries ("rt") is the row's index, and the menu screens
// lay out one toggle per row, left to right, the first one on when a screen opens.
inline constexpr RuleVariantRow kRuleVariants[] = {
    {MyGameMode::Classic, "Classic", "classic", "Classic", {},
     "A 6 brings a pawn out and earns another throw. Stop on a lone pawn to send it back to base. "
     "Bring all four pawns home to win."},
    {MyGameMode::Master, "Master", "master", "Master", {.joints = true, .captureAll = true, .homeLock = true},
     "Your home column stays locked (the padlock) until your first capture. Two of your pawns on one square "
     "join and nobody passes them; a stop captures every pawn there. All four pawns home to win."},
    {MyGameMode::Quick, "Quick", "quick", "Quick", {.homeLock = true, .pawnsToFinish = 1, .quickBotScore = true},
     "Your home column stays locked (the padlock) until your first capture. The first pawn home wins."},
};

inline constexpr int kRuleVariantCount = static_cast<int>(std::size(kRuleVariants));

constexpr bool rowsInModeOrder() {
  for (int i = 0; i < kRuleVariantCount; ++i)
    if (static_cast<int>(kRuleVariants[i].mode) != i) return false;
  return true;
}
static_assert(rowsInModeOrder(), "kRuleVariants lists every mode once, in value order from 0");

// The row of `mode`; nullptr for a value that is no variant (a number read from outside, cast unchecked).
constexpr const RuleVariantRow* findVariant(MyGameMode mode) {
  const int i = static_cast<int>(mode);
  return i >= 0 && i < kRuleVariantCount ? &kRuleVariants[i] : nullptr;
}

// The rules of `mode`; the plain rules (Classic's) for a value that is no variant.
constexpr Variant variantOf(MyGameMode mode) {
  const RuleVariantRow* row = findVariant(mode);
  return row ? row->rules : Variant{};
}

// A mode number read from a room ("rt"): 0 .. kRuleVariantCount - 1; anything else is not a mode.
constexpr bool isModeValue(long long value) { return value >= 0 && value < kRuleVariantCount; }

// The mode whose command-line name is `text` ("classic"); nullopt for any other text.
std::optional<MyGameMode> modeFromCommandLine(std::string_view text);

// Every mode, in table order.
std::vector<MyGameMode> allModes();

}  // namespace td::board
