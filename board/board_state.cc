/*
 * Executes the rules' moves on plain data. Each pawn's position is stored twice, as an index into
 * its side's path and as an entry in the list of the square it stands on, and the moves change
 * both together. A move takes its pawns off their list in beginMove and puts them on the
 * destination's list in finishMove, which then works out joints, captures and finishes. List order
 * matters, because arrivals are handled from the latest pawn back. The side and square arguments
 * index the vectors directly, so callers must pass existing ones.
 */
#include "board/board_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>

#include "board/board_geometry.h"

namespace td::board {

namespace {

std::shared_ptr<const BoardLayout> sharedStandardLayout() {
  // The static layout lives for the whole process; the shared pointer does not own it.
  static const std::shared_ptr<const BoardLayout> layout(&standardLayout(), [](const BoardLayout*) {});
  return layout;
}

}  // namespace

// Members are initialised in the order the class declares them, and homeLock_ reads variant_, so
// variant_ must stay declared before it. The corners are checked by asserts alone; a release build
// takes them as given.
Board::Board(MyGameMode mode, std::vector<int> corners, std::shared_ptr<const BoardLayout> layout)
    : mode_(mode),
      variant_(variantOf(mode)),
      homeLock_(variant_.homeLock),
      layout_(layout ? std::move(layout) : sharedStandardLayout()) {
  assert(corners.size() <= static_cast<size_t>(kCorners));
  for (int c : corners) {
    assert(c >= 0 && c < kCorners);
    Side side;
    side.corner = c;
    sides_.push_back(side);
  }
  // One list per square, sized once. Path entries index this vector directly, so every square id
  // in the layout's paths has to be below squareCount().
  squares_.resize(layout_->squareCount());
}

// ------------------------------------------------------------------ reading

bool Board::valid(PawnId p) const {
  return p.side >= 0 && p.side < sideCount() && p.pawn >= 0 && p.pawn < kPawnsPerSide;
}

// A pawn on its way home already has position kHomeIndex, so the moving flag is what keeps it out
// of the count until it lands. finishMove relies on this to compare the count before and after the
// landing.
int Board::finishedPawns(int side) const {
  int n = 0;
  for (const PawnState& s : sides_[side].pawns)
    if (s.position == kHomeIndex && !s.moving) ++n;
  return n;
}

// For a moving pawn this is the destination, since beginMove has already changed the position.
int Board::squareOf(PawnId p) const {
  const int pos = pawn(p).position;
  return pos < 0 ? -1 : squareAt(p.side, pos);
}

int Board::countOn(int square, int side) const {
  const auto& list = squares_[square];
  return static_cast<int>(std::count_if(list.begin(), list.end(), [side](PawnId q) { return q.side == side; }));
}

// ------------------------------------------------------------------ square lists

void Board::addToSquare(int square, PawnId p) { squares_[square].push_back(p); }

// Erasing keeps the remaining pawns in order of arrival, which finishMove depends on; swapping the
// last entry into the gap would change who is met first.
bool Board::removeFromSquare(int square, PawnId p) {
  auto& list = squares_[square];
  auto it = std::find(list.begin(), list.end(), p);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// ------------------------------------------------------------------ joints

void Board::makeJoint(PawnId main, PawnId other) {
  PawnState& m = state(main);
  PawnState& o = state(other);
  m.partner = other.pawn;
  m.main = true;
  o.partner = main.pawn;
  o.main = false;
}

// Clears both ends of the pair and does nothing for a single pawn, so callers need not test for a
// joint first.
void Board::breakJoint(PawnId p) {
  PawnState& s = state(p);
  if (!s.inJoint()) return;
  PawnState& o = state({p.side, s.partner});
  o.partner = -1;
  o.main = false;
  s.partner = -1;
  s.main = false;
}

// ------------------------------------------------------------------ moves

MoveStart Board::beginMove(PawnId p, int steps) {
  MoveStart start;
  // The check runs before anything is changed, so a refused move leaves the board as it was. A
  // pawn already under way is refused as well, even if the verdict itself is legal.
  const MoveCheck check = checkMove(*this, p, steps);
  start.verdict = check.verdict;
  if (!check.legal() || pawn(p).moving) return start;
  start.ok = true;
  const PawnState& s = pawn(p);
  start.from = s.position;
  start.to = check.to;
  start.squares = check.squares;
  // Must be read before the loop below overwrites the position, because squareOf derives the
  // square from it. The same holds for start.from, as s refers to the live state.
  start.leftSquare = squareOf(p);
  if (s.inJoint()) start.pawns.push_back({p.side, s.partner});
  start.pawns.push_back(p);
  for (PawnId q : start.pawns) {
    if (start.leftSquare >= 0) removeFromSquare(start.leftSquare, q);
    PawnState& m = state(q);
    m.position = start.to;
    m.moving = true;
  }
  return start;
}

Arrival Board::finishMove(PawnId mover) {
  Arrival a;
  const PawnState& ms = pawn(mover);
  a.handler = mover;
  assert(ms.moving && ms.position >= 0);
  // Repeats the assert for builds where asserts are compiled out; the caller then gets an Arrival
  // with nothing landed.
  if (!ms.moving || ms.position < 0) return a;  // nothing of this pawn is under way
  a.position = ms.position;
  a.square = squareAt(mover.side, ms.position);
  // Counted while the arriving pawns are still flagged as moving, so they are not included yet.
  const int finishedBefore = finishedPawns(mover.side);

  // Land the partner first, then the mover: the order in which their steps began.
  std::vector<PawnId> moving;
  if (ms.inJoint()) moving.push_back({mover.side, ms.partner});
  moving.push_back(mover);
  for (PawnId q : moving) {
    PawnState& s = state(q);
    if (!s.moving) continue;
    s.moving = false;
    addToSquare(a.square, q);
    a.landed.push_back(q);
    if (s.position == kHomeIndex) ++a.finished;
  }
  // A joint may be moved by asking for either of its pawns, but its main pawn handles the arrival.
  if (pawn(mover).inJoint() && !pawn(mover).main) a.handler = {mover.side, pawn(mover).partner};
  const PawnId h = a.handler;

  const auto& list = squares_[a.square];
  // The handler is on the list by now, so a size of 2 means at least one other pawn is there.
  if (!isProtected(a.square) && list.size() >= 2) {
    // The pawns that stood there before, latest arrival first; captures change the list as we go.
    std::vector<PawnId> earlier;
    for (PawnId q : list)
      if (q != h) earlier.push_back(q);
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
      const PawnId other = *it;
      if (std::find(list.begin(), list.end(), other) == list.end()) continue;  // went home with its partner
      if (other.side == h.side) {
        // A pawn already in a joint never takes a second partner: joints stay pairs.
        if (variant_.joints && !pawn(h).inJoint() && !pawn(other).inJoint()) {
          makeJoint(h, other);
          a.jointFormed = true;
          a.jointWith = other;
        }
        continue;
      }
      // Two single opponent pawns of one side count as 2 and both stay, unless captureAll is set.
      // A lone pawn counts as 1 and goes. A joint also counts as 2, so it is captured only under
      // captureAll, and its second pawn is then skipped by the find above.
      if (countOn(a.square, other.side) == 1 || variant_.captureAll) {
        for (PawnId gone : sendToBase(other)) a.captured.push_back(gone);
        // Tested before the flag is set, so only the capture that opens the home stretch reports
        // it.
        if (!sides_[h.side].canEnterHome) a.firstCapture = true;
        sides_[h.side].canEnterHome = true;
      }
    }
  }
  // No joint is formed on a protected square, so a joint found here is the one that just arrived.
  if (isProtected(a.square) && pawn(h).inJoint()) {
    breakJoint(h);
    a.jointBroken = true;
  }
  const int finishedAfter = finishedPawns(mover.side);
  // True only for the move that crosses the threshold. With pawnsToFinish at 2, going from 1 to 2
  // finishes the seat, while going from 2 to 3 does not finish it again.
  a.seatFinished = finishedBefore < variant_.pawnsToFinish && finishedAfter >= variant_.pawnsToFinish;
  a.extraThrow = !a.captured.empty() || (a.finished > 0 && !a.seatFinished);
  return a;
}

std::optional<Arrival> Board::play(PawnId p, int steps) {
  const MoveStart start = beginMove(p, steps);
  if (!start.ok) return std::nullopt;
  return finishMove(p);
}

std::vector<PawnId> Board::sendToBase(PawnId p) {
  std::vector<PawnId> sent;
  // Saved first, because breakJoint clears the partner index that the second send needs.
  const int partner = pawn(p).partner;
  breakJoint(p);
  auto send = [&](PawnId q) {
    PawnState& s = state(q);
    // A moving pawn is on no list, so there is nothing to remove for it.
    if (s.position >= 0 && !s.moving) removeFromSquare(squareAt(q.side, s.position), q);
    s.position = kInBase;
    s.moving = false;
    sent.push_back(q);
  };
  send(p);
  if (partner >= 0) send({p.side, partner});
  return sent;
}

// ------------------------------------------------------------------ set-up

void Board::place(PawnId p, int position) {
  assert(position >= kInBase && position <= kHomeIndex);
  // The partner stays where it is and becomes single; otherwise the joint would span two squares.
  breakJoint(p);
  PawnState& s = state(p);
  if (s.position >= 0 && !s.moving) removeFromSquare(squareAt(p.side, s.position), p);
  s.position = position;
  s.moving = false;
  if (position >= 0) addToSquare(squareAt(p.side, position), p);
}

void Board::join(PawnId main, PawnId other) {
  assert(main.side == other.side && main.pawn != other.pawn);
  assert(pawn(main).position >= 0 && pawn(main).position == pawn(other).position);
  // Old joints end first so that no third pawn keeps a link. If pawn 1 was paired with pawn 2 and
  // now joins pawn 0, pawn 2 becomes single.
  breakJoint(main);
  breakJoint(other);
  makeJoint(main, other);
}

// ------------------------------------------------------------------ snapshot and self-check

BoardSnapshot Board::snapshot(const std::vector<int>& sideOfSeat) const {
  BoardSnapshot snap;
  std::vector<int> order = sideOfSeat;
  if (order.empty())
    for (int s = 0; s < sideCount(); ++s) order.push_back(s);
  // Pawns are recorded under the seat's place in the order, not under their side: with sideOfSeat
  // {2, 0}, side 2's pawns are written as seat 0. A moving pawn appears at its destination.
  for (size_t seat = 0; seat < order.size(); ++seat) {
    const int side = order[seat];
    snap.canEnterHome.push_back(sides_[side].canEnterHome);
    for (int k = 0; k < kPawnsPerSide; ++k) {
      const PawnState& s = sides_[side].pawns[k];
      snap.pawns.push_back({static_cast<int8_t>(seat), static_cast<int8_t>(k), static_cast<int8_t>(s.position),
                            static_cast<int8_t>(s.partner)});
    }
  }
  return snap;
}

bool Board::is_ok(std::string* why) const {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  // The lists are rebuilt from the pawns' own states and compared with the stored ones at the end.
  std::vector<std::vector<PawnId>> expected(squares_.size());
  for (int side = 0; side < sideCount(); ++side)
    for (int k = 0; k < kPawnsPerSide; ++k) {
      const PawnId p{side, k};
      const PawnState& s = pawn(p);
      const std::string name = fmt::format("pawn {}/{}", side, k);
      if (s.position < kInBase || s.position > kHomeIndex) return fail(name + " is off its path");
      if (s.position == kInBase && (s.moving || s.inJoint())) return fail(name + " in base is moving or in a joint");
      if (s.inJoint()) {
        // This range check has to come before the partner index is used on the next line.
        if (s.partner == k || s.partner >= kPawnsPerSide) return fail(name + " has no valid partner");
        const PawnState& o = sides_[side].pawns[s.partner];
        if (o.partner != k) return fail(name + "'s joint is not symmetric");
        if (o.position != s.position) return fail(name + "'s joint stands on two squares");
        if (o.main == s.main) return fail(name + "'s joint does not have exactly one main pawn");
      } else if (s.main) {
        return fail(name + " is main without a joint");
      }
      if (s.position >= 0 && !s.moving) expected[squareAt(side, s.position)].push_back(p);
    }
  for (size_t sq = 0; sq < squares_.size(); ++sq) {
    std::vector<PawnId> have = squares_[sq];
    std::vector<PawnId> want = expected[sq];
    // Arrival order cannot be derived from the pawns, so both lists are sorted before comparing. A
    // pawn listed twice still shows up, as the lists then differ.
    std::sort(have.begin(), have.end());
    std::sort(want.begin(), want.end());
    if (have != want)
      return fail(fmt::format("square {} lists {} pawns, {} stand there", sq, have.size(), want.size()));
  }
  return true;
}

}  // namespace td::board
