// Variant: what each rule variant of a match changes on the board, keyed by the mode enum. The rules
// (move_rules.h) and the execution of moves (board_state.h) read only this, never the mode itself.
//
//                                               Classic  Master  Quick
//   joints        two own pawns stopping on one unprotected square join      no       yes     no
//   captureAll    a stop captures every opponent pawn, not only a lone one   no       yes     no
//   homeLock      the home stretch opens after the seat's first capture      no       yes     yes
//   pawnsToFinish pawns a seat brings home to finish its match               4        4       1
//   quickBotScore a bot rates every board pawn 500 once its home is open     no       no      yes
#pragma once

#include "core/game_enums.h"

namespace td::board {

struct Variant {
  bool joints = false;
  bool captureAll = false;
  bool homeLock = false;
  int pawnsToFinish = 4;
  bool quickBotScore = false;
};

constexpr Variant variantOf(MyGameMode mode) {
  switch (mode) {
    case MyGameMode::Classic:
      return Variant{false, false, false, 4, false};
    case MyGameMode::Master:
      return Variant{true, true, true, 4, false};
    case MyGameMode::Quick:
      return Variant{false, false, true, 1, true};
  }
  return Variant{};
}

}  // namespace td::board
