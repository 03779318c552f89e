// Legality of moves, bot scores and choices, and the rule of sixes, as tables of board situations per mode.
// Boards are written as in board_text.h; track squares 0, 8, 13, 21, 26, 34, 39 and 47 are protected (start
// and star squares), path entries 51..55 are a side's column and 56 its home.
#include "board/move_rules.h"

#include <gtest/gtest.h>

#include "board_text.h"

namespace td::board {
namespace {

using testing::makeBoard;
using V = MoveVerdict;
using testing::Classic;
using testing::kFour;
using testing::kTwo;
using testing::Master;
using testing::Quick;

// One row of the legality table. A destination of 0 or more counts as a legal move, so LeaveBase
// with 0 and OntoOpponentJoint with 12 are legal although their verdict is not Legal.
struct LegalityCase {
  const char* what;
  MyGameMode mode;
  // Decides how many sides the board has: with kTwo, side 2 does not exist and answers NoSuchPawn.
  std::vector<int> corners;
  // In the text, "0:" opens side 0, a "+" after the side number opens its home stretch, "j" marks
  // a pawn of a joint and "t" gives a track square instead of an entry of the side's own path.
  // Pawns left out stand in base.
  const char* board;
  PawnId pawn;
  // The value of the die, not the squares walked: a joint on 10 with a throw of 4 ends on 12.
  int steps;
  MoveVerdict verdict;
  int to;  // -1 when illegal
};

class Legality : public ::testing::TestWithParam<LegalityCase> {};

// Runs checkMove on a freshly built board and compares all it answers: the verdict, the
// destination and legal(). For a pawn in a joint it asks again through the partner, because a
// joint may be moved through either of its pawns.
TEST_P(Legality, VerdictAndDestination) {
  const LegalityCase& c = GetParam();
  const Board b = makeBoard(c.mode, c.corners, c.board);
  const MoveCheck check = checkMove(b, c.pawn, c.steps);
  // Compared as text, so that a failure shows the names of the two verdicts instead of two
  // numbers.
  EXPECT_EQ(verdictName(check.verdict), std::string(verdictName(c.verdict))) << c.what;
  EXPECT_EQ(check.to, c.to) << c.what;
  // The expected legality is derived from the destination, so a row cannot contradict itself. A
  // verdict that refuses a move must therefore come with -1.
  EXPECT_EQ(check.legal(), c.to >= 0) << c.what;
  // Both pawns of a joint always answer alike.
  if (!b.valid(c.pawn)) return;
  // Read only after the validity check above: the rows for pawn 4 and for side 2 name pawns that
  // have no state on this board.
  const PawnState& s = b.pawn(c.pawn);
  if (s.inJoint()) {
    // The partner gets the same whole throw. With "0:10j,10j" and pawn 0 this asks for pawn 1, so
    // each joint row tests two calls.
    EXPECT_EQ(checkMove(b, {c.pawn.side, s.partner}, c.steps).verdict, check.verdict) << c.what;
  }
}

// The column starts at 51 and home is 56, so from 53 a throw of 3 lands exactly and a 4 would need
// 57. A joint on 54 gets home with a 4 (54 + 2) and overshoots with a 6 (54 + 3). The lock is
// tested at its edge: 49 + 1 = 50 is still on the track, 49 + 2 = 51 is in the column. Joints
// block whatever passes them, except a joint that lands exactly on an opponent's joint: there the
// one passed on 11 does not count.
INSTANTIATE_TEST_SUITE_P(
    Table, Legality,
    ::testing::Values(
        // Rule 1: the base.
        LegalityCase{"base, throw 5", Classic, kTwo, "0:-1", {0, 0}, 5, V::NeedsSix, -1},
        LegalityCase{"base, throw 1", Master, kTwo, "0:-1", {0, 0}, 1, V::NeedsSix, -1},
        LegalityCase{"base, throw 6", Classic, kTwo, "0:-1", {0, 0}, 6, V::LeaveBase, 0},
        LegalityCase{
            "base, 6, opponent joint on the start square", Master, kTwo, "0:-1 1:t0j,t0j", {0, 0}, 6, V::LeaveBase, 0},
        LegalityCase{"base, 6, own joint on the start square", Master, kTwo, "0:-1,0j,0j", {0, 0}, 6, V::LeaveBase, 0},
        // Rule 2: joints walk half an even throw.
        LegalityCase{"joint, throw 3", Master, kTwo, "0:10j,10j", {0, 0}, 3, V::OddThrowForJoint, -1},
        LegalityCase{"joint, throw 5", Master, kTwo, "0:10j,10j", {0, 1}, 5, V::OddThrowForJoint, -1},
        LegalityCase{"joint, throw 1", Master, kTwo, "0:10j,10j", {0, 1}, 1, V::OddThrowForJoint, -1},
        LegalityCase{"joint, throw 4 walks 2", Master, kTwo, "0:10j,10j", {0, 0}, 4, V::Legal, 12},
        LegalityCase{"joint, throw 6 walks 3", Master, kTwo, "0:10j,10j", {0, 1}, 6, V::Legal, 13},
        // Rule 3: a joint on the destination.
        LegalityCase{
            "single onto an opponent joint", Master, kTwo, "0:10 1:t12j,t12j", {0, 0}, 2, V::SingleOntoJoint, -1},
        LegalityCase{"single onto its own joint", Master, kTwo, "0:10,12j,12j", {0, 0}, 2, V::SingleOntoJoint, -1},
        LegalityCase{"joint onto its own joint", Master, kTwo, "0:10j,10j,12j,12j", {0, 0}, 4, V::OntoOwnJoint, -1},
        LegalityCase{
            "joint onto an opponent joint", Master, kTwo, "0:10j,10j 1:t12j,t12j", {0, 0}, 4, V::OntoOpponentJoint, 12},
        LegalityCase{"joint onto an opponent joint past another joint",
                     Master,
                     kFour,
                     "0:10j,10j 1:t11j,t11j 2:t12j,t12j",
                     {0, 1},
                     4,
                     V::OntoOpponentJoint,
                     12},
        // Rule 4: blockades of every seat, passed or landed on.
        LegalityCase{
            "opponent joint two squares ahead, throw 4", Master, kTwo, "0:10 1:t12j,t12j", {0, 0}, 4, V::Blockade, -1},
        LegalityCase{"own joint two squares ahead, throw 4", Master, kTwo, "0:10,12j,12j", {0, 0}, 4, V::Blockade, -1},
        LegalityCase{
            "joint behind an opponent joint", Master, kTwo, "0:10j,10j 1:t11j,t11j", {0, 0}, 4, V::Blockade, -1},
        LegalityCase{
            "opponent joint just behind is no blockade", Master, kTwo, "0:10 1:t9j,t9j", {0, 0}, 4, V::Legal, 14},
        LegalityCase{
            "two own pawns without a joint do not block", Classic, kTwo, "0:10,12,12", {0, 0}, 4, V::Legal, 14},
        LegalityCase{
            "an opponent pair without a joint does not block", Quick, kTwo, "0:10 1:t12,t12", {0, 0}, 4, V::Legal, 14},
        LegalityCase{"a single pawn before a joint on one square does not block",
                     Master,
                     kTwo,
                     "0:10 1:t12,t12j,t12j",
                     {0, 0},
                     4,
                     V::Legal,
                     14},
        // Rules 5 and 6: finished pawns, exact landing.
        LegalityCase{"three before home, throw 1", Classic, kTwo, "0:53", {0, 0}, 1, V::Legal, 54},
        LegalityCase{"three before home, throw 3", Classic, kTwo, "0:53", {0, 0}, 3, V::Legal, 56},
        LegalityCase{"three before home, throw 4", Classic, kTwo, "0:53", {0, 0}, 4, V::Overshoot, -1},
        LegalityCase{"three before home, throw 6", Master, kTwo, "0+:53", {0, 0}, 6, V::Overshoot, -1},
        LegalityCase{"three before home, throw 2, open", Master, kTwo, "0+:53", {0, 0}, 2, V::Legal, 55},
        LegalityCase{"joint two before home, throw 4", Master, kTwo, "0+:54j,54j", {0, 0}, 4, V::Legal, 56},
        LegalityCase{"joint two before home, throw 6", Master, kTwo, "0+:54j,54j", {0, 0}, 6, V::Overshoot, -1},
        LegalityCase{"on the home square, throw 1", Classic, kTwo, "0:56", {0, 0}, 1, V::AlreadyHome, -1},
        LegalityCase{"on the home square, throw 6", Quick, kTwo, "0+:56", {0, 0}, 6, V::AlreadyHome, -1},
        // Rule 7: the home-stretch lock of Master and Quick.
        LegalityCase{"Quick, no capture, L-8 throw 1", Quick, kTwo, "0:49", {0, 0}, 1, V::Legal, 50},
        LegalityCase{"Quick, no capture, L-8 throw 2", Quick, kTwo, "0:49", {0, 0}, 2, V::HomeStretchLocked, -1},
        LegalityCase{"Quick, captured, L-8 throw 2", Quick, kTwo, "0+:49", {0, 0}, 2, V::Legal, 51},
        LegalityCase{"Master, no capture, L-8 throw 2", Master, kTwo, "0:49", {0, 0}, 2, V::HomeStretchLocked, -1},
        LegalityCase{"Master, no capture, column pawn", Master, kTwo, "0:52", {0, 0}, 1, V::HomeStretchLocked, -1},
        LegalityCase{"Classic has no lock", Classic, kTwo, "0:49", {0, 0}, 2, V::Legal, 51},
        // Input that is not a move of this board.
        LegalityCase{"throw 0", Classic, kTwo, "0:10", {0, 0}, 0, V::NoSuchPawn, -1},
        LegalityCase{"throw 7", Classic, kTwo, "0:10", {0, 0}, 7, V::NoSuchPawn, -1},
        LegalityCase{"pawn 4", Classic, kTwo, "0:10", {0, 4}, 3, V::NoSuchPawn, -1},
        LegalityCase{"side 2 of two", Classic, kTwo, "0:10", {2, 0}, 3, V::NoSuchPawn, -1}));

// The mode only sets the flag when the board is built; checkMove obeys the flag. Both boards try
// 49 + 2 = 51, the first column entry: Classic is refused once the flag is on, Quick is let in
// once it is off.
TEST(Legality, HomeLockFollowsTheBoardFlagNotOnlyTheMode) {
  Board b = makeBoard(Classic, kTwo, "0:49");
  b.setHomeLock(true);
  EXPECT_EQ(checkMove(b, {0, 0}, 2).verdict, V::HomeStretchLocked);
  Board q = makeBoard(Quick, kTwo, "0:49");
  q.setHomeLock(false);
  EXPECT_TRUE(checkMove(q, {0, 0}, 2).legal());
}

// An empty side text leaves all four pawns in base. A 6 lets each of them out and the result lists
// them in ascending order; with a 5 the list is empty.
TEST(Legality, MovablePawnsOfAThrowOfSixWithAllInBase) {
  const Board b = makeBoard(Classic, kFour, "0:");
  EXPECT_EQ(movablePawns(b, 0, 6), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(movablePawns(b, 0, 5).empty());
}

// ------------------------------------------------------------------ scores and choices

struct ChoiceCase {
  const char* what;
  MyGameMode mode;
  const char* board;
  // The whole throw, also for a joint; halving it is left to the functions under test.
  int steps;
  // An empty list skips the comparison of scores, for rows where only the kind of choice and the
  // pawn matter.
  std::vector<int> scores;  // of the movable pawns, in pawn order
  PawnChoice::Kind kind;
  // Index of the chosen pawn of side 0, or -1 when the kind is None.
  int pawn;
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

// Checks the choice first and then recomputes the score of each movable pawn with moveScore, so
// that a wrong pick can be told apart from a wrong score.
TEST_P(Choice, ScoresAndPick) {
  const ChoiceCase& c = GetParam();
  const Board b = makeBoard(c.mode, kTwo, c.board);
  const PawnChoice choice = choosePawn(b, 0, c.steps);
  EXPECT_EQ(static_cast<int>(choice.kind), static_cast<int>(c.kind)) << c.what;
  EXPECT_EQ(choice.pawn, c.pawn) << c.what;
  if (!c.scores.empty()) {
    std::vector<int> scores;
    // Follows the order of choice.movable. As whole vectors are compared, a pawn wrongly listed or
    // left out fails here too, even if the pick is right.
    for (int k : choice.movable) scores.push_back(moveScore(b, {0, k}, c.steps));
    EXPECT_EQ(scores, c.scores) << c.what;
  }
}

using K = PawnChoice::Kind;
// In the row "400, 700, 700" a throw of 3 takes pawn 0 from 5 to the star on 8 (400), pawns 1 and
// 2 from 14 to 17, where their own pawn 3 stands (700), and pawn 3 to the plain square 20 (0). The
// first 700 wins, so pawn 1 moves. An opponent is worth 500 on square 23, but on the protected
// square 8 only the 400 of that square count. In the row with blocked pawns, pawn 0 would land on
// the joint on 12 and the two in base need a 6, which leaves pawn 1 with 49 + 2 = 51.
INSTANTIATE_TEST_SUITE_P(
    Table, Choice,
    ::testing::Values(
        ChoiceCase{"home beats leaving the base", Classic, "0:-1,50", 6, {300, 1000, 300, 300}, K::Scored, 1},
        ChoiceCase{"leaving the base beats leaving a protected square",
                   Classic,
                   "0:8",
                   6,
                   {-100, 300, 300, 300},
                   K::Scored,
                   1},
        ChoiceCase{"Quick with the home open: every board pawn 500", Quick, "0+:20,53", 3, {500, 500}, K::Scored, 0},
        ChoiceCase{"Classic: the same board goes home", Classic, "0:20,53", 3, {0, 1000}, K::Scored, 1},
        ChoiceCase{"Quick before the first capture scores as usual", Quick, "0:20,44", 3, {0, 400}, K::Scored, 1},
        ChoiceCase{"a tie goes to the earlier pawn", Classic, "0:20,30", 2, {0, 0}, K::Scored, 0},
        ChoiceCase{"400, 700, 700: the first 700", Classic, "0:5,14,14,17", 3, {400, 700, 700, 0}, K::Scored, 1},
        ChoiceCase{"onto an opponent: 500", Classic, "0:20,30 1:t23", 3, {500, 0}, K::Scored, 0},
        ChoiceCase{
            "to a protected square before the opponent there", Classic, "0:30,5 1:t8", 3, {0, 400}, K::Scored, 1},
        ChoiceCase{"a joint scores with half the throw", Master, "0+:54j,54j,20", 4, {1000, 1000, 0}, K::Scored, 0},
        ChoiceCase{"only a joint can move: its pawn that is not main", Master, "0:10j,10j", 4, {}, K::Joint, 0},
        ChoiceCase{"one movable pawn", Classic, "0:10", 4, {}, K::Single, 0},
        ChoiceCase{"one movable pawn among blocked ones", Master, "0+:10,49 1:t12j,t12j", 2, {}, K::Single, 1},
        ChoiceCase{"nothing can move", Classic, "0:56", 5, {}, K::None, -1}));

// The throw of 2 keeps pawns 0 and 3 in base, so the joint of pawns 1 and 2 is the only thing that
// can move. Its kind must be Joint and not Scored, although two pawns are movable.
TEST(Choice, JointMovesThroughItsPawnThatIsNotMainWhicheverComesLast) {
  Board b = makeBoard(Master, kTwo, "0:-1,10,10");
  b.join({0, 1}, {0, 2});  // the earlier pawn is main: the move goes through the later one
  PawnChoice c = choosePawn(b, 0, 2);
  EXPECT_EQ(c.kind, K::Joint);
  EXPECT_EQ(c.pawn, 2);
  // Joining the same two pawns in the opposite order makes pawn 2 the main one, and the choice
  // must switch to pawn 1. A rule that took the later pawn would pass the first half and fail
  // here.
  b.join({0, 2}, {0, 1});
  c = choosePawn(b, 0, 2);
  EXPECT_EQ(c.pawn, 1);
}

// ------------------------------------------------------------------ the rule of sixes

TEST(SixRule, TwoSixesEarnThrowsAndTheThirdIsForfeit) {
  // A row gives the sixes counted before the throw, the throw, and the count after it. The third 6
  // still counts up to 3 and is forfeit without an extra throw, while any other value sets the
  // count back to 0, even after two sixes.
  struct Row {
    int before, steps, after;
    bool extra, forfeit;
  } rows[] = {{0, 6, 1, true, false},  {1, 6, 2, true, false},  {2, 6, 3, false, true},
              {2, 5, 0, false, false}, {0, 1, 0, false, false}, {1, 3, 0, false, false}};
  for (const Row& r : rows) {
    const ThrowRule t = applySixRule(r.before, r.steps);
    EXPECT_EQ(t.sixesInRow, r.after) << r.before << "," << r.steps;
    EXPECT_EQ(t.extraThrow, r.extra) << r.before << "," << r.steps;
    EXPECT_EQ(t.forfeit, r.forfeit) << r.before << "," << r.steps;
  }
}

}  // namespace
}  // namespace td::board
