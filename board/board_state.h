// Board: the state of one match board as the rules see it — where every pawn stands, which pawns form joints,
// the pawns on each square in order of arrival, and which seats have opened their home stretch — and the
// execution of moves on it. Pure: no clock, random source, scene or drawing. The match scene keeps one Board
// (LudoGameController::board) that its pawn and square components read and change, and a simulation or a test
// keeps its own; the same moves give the same boards everywhere.
//
// Sides: a Board has one side per seat in its own numbering, each drawn in a corner of the layout (the scene's
// board has the four corners as sides 0..3; a test or simulation may use fewer). Parameters: the mode (the
// variant table of rule_variant.h), the corner of each side (distinct, 0..3), and the layout (shared; empty
// means the standard one). The home lock starts as the variant says and can be set apart from it, as the
// match does from GameManager::needToKillOpponentToEnterHome.
//
// A move has two moments, as it has on screen: beginMove sets the pawns' positions to the destination at once
// and takes them off their square (they are "moving" and stand on no square's list), finishMove lands them
// and applies what the arrival does. play() does both, for simulations. Between the two, the moving pawns are
// invisible to the rules; other moves may begin and end.
//
// Arrival (finishMove), on square Q, handled by the mover (a joint's main pawn):
//   - Q unprotected and other pawns there, latest arrival first: an own pawn forms a joint with the mover
//     (joints variant, neither already in a joint); an opponent pawn is captured when it is its seat's only
//     pawn on Q, or always with captureAll; a captured joint goes back to base with both pawns. A capture opens
//     the mover's home stretch and earns a throw.
//   - Q protected: a joint that arrives falls apart; nobody is captured.
//   - Every moving pawn that lands on its home square has finished; the seat finishes when its count reaches
//     the variant's pawnsToFinish. A pawn home without finishing the seat earns a throw.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_layout.h"
#include "board/board_snapshot.h"
#include "board/move_rules.h"
#include "board/pawn_id.h"
#include "board/rule_variant.h"
#include "core/game_enums.h"

namespace td::board {

inline constexpr int kInBase = -1;

struct PawnState {
  int position = kInBase;  // index into the side's path; -1 in base
  int partner = -1;        // pawn index of the joint partner (same side); -1 when single
  bool main = false;       // the joint's main pawn: the one that arrived second, which handles the arrival
  bool moving = false;     // between beginMove and finishMove: on no square's list
  bool inJoint() const { return partner >= 0; }
  friend bool operator==(const PawnState&, const PawnState&) = default;
};

// What beginMove did.
struct MoveStart {
  bool ok = false;  // false: the move was refused (see verdict) and nothing changed
  MoveVerdict verdict = MoveVerdict::NoSuchPawn;
  std::vector<PawnId> pawns;  // the moving pawns: a joint's partner first, then the asked pawn
  int from = kInBase;         // path index before the move (-1 from the base)
  int to = kInBase;           // path index after it
  int squares = 0;            // squares walked (half the throw for a joint); 0 when leaving the base
  int leftSquare = -1;        // the square the pawns left; -1 from the base
};

// What finishMove did.
struct Arrival {
  PawnId handler;                // the pawn that applied the consequences: the mover, or its joint's main pawn
  std::vector<PawnId> landed;    // pawns put on the square, in order
  int square = -1;               // the arrival square
  int position = kInBase;        // its path index
  std::vector<PawnId> captured;  // pawns sent back to base, in order (a joint's partner right after it)
  bool firstCapture = false;     // the mover's seat opened its home stretch with this move
  bool jointFormed = false;
  PawnId jointWith;           // when jointFormed: the earlier pawn the handler joined
  bool jointBroken = false;   // the moving joint fell apart on a protected square
  int finished = 0;           // pawns of this move that reached home
  bool seatFinished = false;  // the seat reached the variant's pawnsToFinish with this move
  bool extraThrow = false;    // a capture, or a pawn home without finishing the seat
};

class Board {
 public:
  Board(MyGameMode mode, std::vector<int> corners, std::shared_ptr<const BoardLayout> layout = {});

  // --- variant
  MyGameMode mode() const { return mode_; }
  const Variant& variant() const { return variant_; }
  bool homeLock() const { return homeLock_; }
  void setHomeLock(bool on) { homeLock_ = on; }

  // --- reading
  int sideCount() const { return static_cast<int>(sides_.size()); }
  int corner(int side) const { return sides_[side].corner; }
  const BoardLayout& layout() const { return *layout_; }
  bool valid(PawnId p) const;
  const PawnState& pawn(PawnId p) const { return sides_[p.side].pawns[p.pawn]; }
  bool canEnterHome(int side) const { return sides_[side].canEnterHome; }
  int finishedPawns(int side) const;  // pawns resting on their home square
  // Square of path entry `pathIndex` of `side`'s route.
  int squareAt(int side, int pathIndex) const { return layout_->paths[sides_[side].corner][pathIndex]; }
  // The square a pawn stands on (or is moving to); -1 in base.
  int squareOf(PawnId p) const;
  const std::vector<PawnId>& pawnsOn(int square) const { return squares_[square]; }
  bool isProtected(int square) const { return layout_->isProtected[square]; }
  int countOn(int square, int side) const;  // pawns of `side` on the square's list

  // --- low-level square lists (the square component's AddPawn / RemovePawn): they change only the list, not
  // the pawn; the moves below keep lists and pawns in step by themselves.
  void addToSquare(int square, PawnId p);
  bool removeFromSquare(int square, PawnId p);  // first occurrence; false when not there

  // --- moves
  // Starts the move of `p` by the throw `steps` if checkMove allows it; refuses it otherwise.
  MoveStart beginMove(PawnId p, int steps);
  // Lands the moving pawns of the move begun on `mover` (and its partner) and applies the arrival. Only for
  // a pawn that is moving.
  Arrival finishMove(PawnId mover);
  // beginMove and finishMove at once; nothing when refused.
  std::optional<Arrival> play(PawnId p, int steps);
  // Sends `p` back to its base, and its joint partner with it (a capture, or a seat leaving the match).
  // Returns the pawns sent, `p` first; a pawn already in base is listed too.
  std::vector<PawnId> sendToBase(PawnId p);

  // --- set-up of positions (tests, replays)
  // Puts `p` on path entry `position` (-1: base), last on its square's list; a joint it was in ends.
  void place(PawnId p, int position);
  // Makes `main` and `other` (one side, one square) a joint; `main` is its main pawn.
  void join(PawnId main, PawnId other);
  void setCanEnterHome(int side, bool on) { sides_[side].canEnterHome = on; }

  // The snapshot with seat i drawn from side sideOfSeat[i] (all sides in order when empty).
  BoardSnapshot snapshot(const std::vector<int>& sideOfSeat = {}) const;

  // Self-check of every invariant: positions in range, base pawns on no list and in no joint, each resting
  // pawn exactly once on its square's list and moving pawns on none, joints symmetric within one side on one
  // square with one main pawn. `why` (when given) names the first breach.
  bool is_ok(std::string* why = nullptr) const;

 private:
  struct Side {
    int corner = 0;
    bool canEnterHome = false;
    std::array<PawnState, kPawnsPerSide> pawns{};
  };
  PawnState& state(PawnId p) { return sides_[p.side].pawns[p.pawn]; }
  void breakJoint(PawnId p);
  void makeJoint(PawnId main, PawnId other);

  MyGameMode mode_;
  Variant variant_;
  bool homeLock_;
  std::shared_ptr<const BoardLayout> layout_;
  std::vector<Side> sides_;
  std::vector<std::vector<PawnId>> squares_;  // by square id, in order of arrival
};

}  // namespace td::board
