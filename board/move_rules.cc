/*
 * Judges moves from a const Board and plain numbers, keeping nothing between calls. checkMove
 * tests one pawn, movablePawns runs it over a side, and choosePawn takes that list, calling
 * moveScore only when neither a lone pawn nor one joint settles the choice. moveScore does not
 * repeat the legality test, so its pawns must have passed checkMove. applySixRule reads no board;
 * its caller carries the count of sixes.
 */
#include "board/move_rules.h"

#include <climits>

#include "board/board_state.h"

namespace td::board {

const char* verdictName(MoveVerdict v) {
  switch (v) {
    case MoveVerdict::Legal:
      return "legal";
    case MoveVerdict::LeaveBase:
      return "leave base";
    case MoveVerdict::OntoOpponentJoint:
      return "onto an opponent's joint";
    case MoveVerdict::NeedsSix:
      return "in base without a 6";
    case MoveVerdict::OddThrowForJoint:
      return "odd throw for a joint";
    case MoveVerdict::SingleOntoJoint:
      return "single pawn onto a joint";
    case MoveVerdict::OntoOwnJoint:
      return "onto its own seat's joint";
    case MoveVerdict::Blockade:
      return "blockade";
    case MoveVerdict::AlreadyHome:
      return "already home";
    case MoveVerdict::Overshoot:
      return "past the home square";
    case MoveVerdict::HomeStretchLocked:
      return "home stretch locked";
    case MoveVerdict::NoSuchPawn:
      return "no such pawn or throw";
  }
  return "?";
}

namespace {

// Two or more pawns whose first is in a joint: nobody passes or lands there.
bool blocks(const Board& board, int square) {
  // The size test comes first because front() needs a non-empty list.
  const auto& list = board.pawnsOn(square);
  return list.size() >= 2 && board.pawn(list.front()).inJoint();
}

MoveCheck verdict(MoveVerdict v, int squares = 0, int to = -1) { return MoveCheck{v, squares, to}; }

}  // namespace

MoveCheck checkMove(const Board& board, PawnId p, int steps) {
  if (!board.valid(p) || steps < 1 || steps > 6) return verdict(MoveVerdict::NoSuchPawn);
  const PawnState& s = board.pawn(p);
  // 1. Base: a 6 leaves at once, whatever stands on the start square.
  if (s.position < 0) return steps == 6 ? verdict(MoveVerdict::LeaveBase, 0, 0) : verdict(MoveVerdict::NeedsSix);
  // 2. A joint walks half an even throw.
  int squares = steps;
  if (s.inJoint()) {
    if (steps % 2 != 0) return verdict(MoveVerdict::OddThrowForJoint);
    squares = steps / 2;
  }
  // Path indexes, not board squares: squareAt maps them per side, and the tests against
  // kPathLength keep it within the path.
  const int c = s.position;
  const int to = c + squares;
  // 3. A joint on the destination.
  if (to < kPathLength) {
    const int d = board.squareAt(p.side, to);
    const auto& list = board.pawnsOn(d);
    // Exactly two: a larger stack led by a joint falls through to rule 4, which rejects single
    // pawns and joints alike.
    if (list.size() == 2 && board.pawn(list.front()).inJoint()) {
      if (!s.inJoint()) return verdict(MoveVerdict::SingleOntoJoint);
      if (list.front().side == p.side) return verdict(MoveVerdict::OntoOwnJoint);
      // Decided before the squares between are looked at: a joint at 10 with a 6 gets to = 13,
      // whatever stands on 11 and 12.
      return verdict(MoveVerdict::OntoOpponentJoint, squares, to);
    }
  }
  // 4. Blockades on the way and on the destination, of every seat.
  for (int i = 1; i <= squares && c + i < kPathLength; ++i)
    if (blocks(board, board.squareAt(p.side, c + i))) return verdict(MoveVerdict::Blockade);
  // 5. Finished pawns stay.
  if (c == kHomeIndex) return verdict(MoveVerdict::AlreadyHome);
  // 6. Land exactly on the home square.
  if (to > kHomeIndex) return verdict(MoveVerdict::Overshoot);
  // 7. The home stretch opens with the seat's first capture.
  if (to > kLastTrackIndex && board.homeLock() && !board.canEnterHome(p.side))
    return verdict(MoveVerdict::HomeStretchLocked);
  return verdict(MoveVerdict::Legal, squares, to);
}

std::vector<int> movablePawns(const Board& board, int side, int steps) {
  std::vector<int> out;
  for (int k = 0; k < kPawnsPerSide; ++k)
    if (checkMove(board, {side, k}, steps).legal()) out.push_back(k);
  return out;
}

int moveScore(const Board& board, PawnId p, int steps) {
  const PawnState& s = board.pawn(p);
  if (s.position < 0) return steps == 6 ? 300 : 0;
  // Tested before landing home and overshoot, so all the side's board pawns tie at 500, ahead of
  // the 300 for leaving base.
  if (board.variant().quickBotScore && board.canEnterHome(p.side)) return 500;
  const int squares = s.inJoint() ? steps / 2 : steps;
  const int c = s.position;
  const int to = c + squares;
  if (to == kHomeIndex) return 1000;
  // Half of INT_MIN still exceeds the INT_MIN choosePawn starts from. A joint with a throw of 1
  // lands here, as 1 / 2 is 0 squares.
  if (to > kHomeIndex || squares < 1) return INT_MIN / 2;  // not a legal move: never preferred
  const int here = board.squareAt(p.side, c);
  const int dest = board.squareAt(p.side, to);
  if (!board.isProtected(here) && board.isProtected(dest)) return 400;
  const auto& there = board.pawnsOn(dest);
  for (PawnId q : there)
    if (q.side == p.side) return 700;
  if (!there.empty()) return 500;
  if (board.isProtected(here)) return -100;
  return 0;
}

PawnChoice choosePawn(const Board& board, int side, int steps) {
  PawnChoice choice;
  choice.movable = movablePawns(board, side, steps);
  const auto& m = choice.movable;
  if (m.empty()) return choice;
  if (m.size() == 2) {
    // The list is ascending. With movable pawns 1 and 3 joined, pawn 1 is chosen when 3 is main,
    // otherwise pawn 3.
    const PawnState& last = board.pawn({side, m[1]});
    if (last.inJoint() && last.partner == m[0]) {
      choice.kind = PawnChoice::Kind::Joint;
      choice.pawn = last.main ? last.partner : m[1];
      return choice;
    }
  }
  if (m.size() == 1) {
    choice.kind = PawnChoice::Kind::Single;
    choice.pawn = m[0];
    return choice;
  }
  choice.kind = PawnChoice::Kind::Scored;
  int best = INT_MIN;
  for (int k : m) {
    const int score = moveScore(board, {side, k}, steps);
    // Strictly greater keeps the earlier pawn on a tie: scores 400, 700, 700 pick the second.
    if (score > best) {
      best = score;
      choice.pawn = k;
    }
  }
  return choice;
}

ThrowRule applySixRule(int sixesBefore, int steps) {
  ThrowRule r;
  if (steps != 6) return r;
  // One earlier six makes 2 and earns a throw; two earlier make 3, which forfeits and earns none.
  r.sixesInRow = sixesBefore + 1;
  r.extraThrow = r.sixesInRow < 3;
  r.forfeit = r.sixesInRow >= 3;
  return r;
}

}  // namespace td::board
