// The rules that read a board and change nothing: whether a pawn may move by a throw and where to (legality),
// how much a bot likes a move (score), which pawn the board plays without asking (choice), and the rule of
// sixes. They use no clock, random source, scene or drawing; the same calls run in the match scene (through
// LudoPawnController and LudoGameController), in the simulator and in the tests, so every device decides alike.
//
// Legality, in this order; the first rule that decides ends the test (s is the number of squares walked):
//   1. base        a pawn in its base leaves on a 6 (nothing else is looked at); any other throw: illegal
//   2. joint       a pawn in a joint moves with its partner by half an even throw; an odd throw: illegal
//   3. joint ahead the destination holds exactly two pawns, the first in a joint: a single pawn may not land
//                  there, nor a joint of the same seat; a joint landing on an opponent's joint is legal at once
//   4. blockade    a square passed or the destination holds two or more pawns, the first in a joint: illegal
//   5. finished    a pawn on its home square never moves again
//   6. exact       a move past the home square is illegal
//   7. home lock   with the home lock on and no capture yet, the seat may not enter the last six squares
//   8. otherwise legal
#pragma once

#include <cstdint>
#include <vector>

#include "board/pawn_id.h"

namespace td::board {

class Board;

// Why a move is or is not legal; one value per deciding rule.
enum class MoveVerdict : uint8_t {
  Legal,              // rule 8
  LeaveBase,          // rule 1: a 6 from the base
  OntoOpponentJoint,  // rule 3: a joint onto an opponent's joint
  NeedsSix,           // rule 1: in base without a 6
  OddThrowForJoint,   // rule 2
  SingleOntoJoint,    // rule 3: a single pawn onto a joint
  OntoOwnJoint,       // rule 3: a joint onto its own seat's joint
  Blockade,           // rule 4
  AlreadyHome,        // rule 5
  Overshoot,          // rule 6
  HomeStretchLocked,  // rule 7
  NoSuchPawn,         // the pawn is not on this board, or the throw is not 1..6
};
const char* verdictName(MoveVerdict v);

struct MoveCheck {
  MoveVerdict verdict = MoveVerdict::NoSuchPawn;
  int squares = 0;  // squares walked: the throw, or half of it for a joint; 0 when leaving the base
  int to = -1;      // destination path index (0 when leaving the base); -1 when illegal
  bool legal() const {
    return verdict == MoveVerdict::Legal || verdict == MoveVerdict::LeaveBase ||
           verdict == MoveVerdict::OntoOpponentJoint;
  }
};

// Whether `pawn` may move by the throw `steps` (1..6).
MoveCheck checkMove(const Board& board, PawnId pawn, int steps);
// The pawns of `side` that may move by `steps`, in pawn-array order.
std::vector<int> movablePawns(const Board& board, int side, int steps);

// A bot's preference for moving `pawn` by `steps`; meant for pawns that checkMove accepted. The first rule
// that applies gives the score:
//   base: 300 on a 6, else 0 | Quick with the home open: 500 | lands home: 1000 |
//   from an unprotected to a protected square: 400 | destination holds an own pawn: 700 |
//   destination holds an opponent pawn: 500 | leaves a protected square: -100 | otherwise 0
int moveScore(const Board& board, PawnId pawn, int steps);

// How the board plays a throw without being told which pawn to move.
struct PawnChoice {
  enum class Kind : uint8_t {
    None,    // no pawn may move: the turn passes
    Joint,   // the only movable pawns are one joint: it moves at once, through its pawn that is not main
    Single,  // exactly one movable pawn: it moves at once
    Scored,  // several: a bot moves the best-scoring one after thinking; a person taps one
  };
  Kind kind = Kind::None;
  int pawn = -1;             // the pawn to move; for Scored the bot's pick (the earliest of the best scores)
  std::vector<int> movable;  // every movable pawn, in pawn-array order
};
PawnChoice choosePawn(const Board& board, int side, int steps);

// The rule of sixes for one throw: a 6 earns another throw, the third 6 in a row is not played and ends the
// turn; any other value resets the count.
struct ThrowRule {
  int sixesInRow = 0;  // after this throw
  bool extraThrow = false;
  bool forfeit = false;  // the throw is not played at all
};
ThrowRule applySixRule(int sixesBefore, int steps);

}  // namespace td::board
