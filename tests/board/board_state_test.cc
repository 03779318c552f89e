// Execution of moves on the pure board: arrivals with captures, joints and their break-up, finishing, the two
// halves of an animated move, sending pawns back, and seeded random playouts of every mode that check the
// board's invariants on every move and end with a signature of the final boards.
#include "board/board_state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board_text.h"
#include "platform/engine/random.h"

namespace td::board {
namespace {

using testing::makeBoard;
using testing::Classic;
using testing::kFour;
using testing::kTwo;
using testing::Master;
using testing::Quick;

// One row of the arrivals table: a position, a throw for one pawn, and what the board and the
// returned arrival must look like afterwards. The rows are filled in by position, so the order of
// the fields here is the order of the values in the table; a new field in the middle shifts the
// values of each existing row.
struct ArrivalCase {
  const char* what;
  MyGameMode mode;
  // The board corner of each seat, in seat order. It decides how a track square converts to a
  // route entry: in the two-seat rows seat 1 sits on corner 2, whose route starts 26 squares on,
  // so track square 14 is its entry 40 (26 + 40 = 66, less 52).
  std::vector<int> corners;
  // Board text: seat, colon, then one route entry per pawn, with -1 for the base and 56 for home.
  // A leading t gives a shared track square instead of the seat's own entry, j marks pawns of a
  // joint, and + after the seat says it has already captured. Pawns and seats left out stand in
  // base, so "0:10" has three more pawns at -1.
  const char* board;
  PawnId pawn;
  // The number thrown, not the squares walked: a joint walks half of it (a 4 takes it from 10 to
  // 12), and a pawn in base uses a 6 to step onto entry 0.
  int steps;
  const char* after;  // snapshot text after the move
  // Counts pawns rather than captures, so an opponent joint taken in one stop gives 2.
  int captured;
  // firstCapture is true just for the capture that turns the seat's mark to +; a seat that starts
  // with + captures with it false. jointFormed stays false when a joint lands and remains the same
  // joint. jointBroken is also true when a joint reaches home, as from 54 to 56 on a 4.
  bool firstCapture, jointFormed, jointBroken;
  // Pawns brought home by this one move, not the seat's total: the third Classic pawn coming home
  // is 1 here, and a joint coming home is 2.
  int finished;
  // extraThrow is what the arrival itself earns, by a capture or a pawn home. The extra throw for
  // a six is not part of it, so leaving the base on a 6 expects false. A move that finishes the
  // seat expects false too, although it brings a pawn home.
  bool seatFinished, extraThrow;
};

// The instantiation below carries the prefix Table, so these run as the suite Table/Arrivals,
// apart from the plain tests further down that also use the name Arrivals.
class Arrivals : public ::testing::TestWithParam<ArrivalCase> {};

// Plays one row through play(), which does both halves of a move at once, then compares the whole
// board and each field of the arrival. The tests are named by row index, so every check also
// prints the row's description; inserting a row renumbers those after it.
TEST_P(Arrivals, OutcomeAndBoard) {
  const ArrivalCase& c = GetParam();
  Board b = makeBoard(c.mode, c.corners, c.board);
  const auto a = b.play(c.pawn, c.steps);
  // A refused move returns an empty optional. The fatal check ends the test here, before the
  // checks below read through it.
  ASSERT_TRUE(a.has_value()) << c.what;
  // The text covers all seats, so a pawn that should have stayed put but moved fails the row as
  // well. It also shows joint partners by index: 14j1 is a pawn on entry 14 joined with pawn 1.
  EXPECT_EQ(b.snapshot().text(), c.after) << c.what;
  EXPECT_EQ(static_cast<int>(a->captured.size()), c.captured) << c.what;
  EXPECT_EQ(a->firstCapture, c.firstCapture) << c.what;
  EXPECT_EQ(a->jointFormed, c.jointFormed) << c.what;
  EXPECT_EQ(a->jointBroken, c.jointBroken) << c.what;
  EXPECT_EQ(a->finished, c.finished) << c.what;
  EXPECT_EQ(a->seatFinished, c.seatFinished) << c.what;
  EXPECT_EQ(a->extraThrow, c.extraThrow) << c.what;
  // The count alone would pass with pawns listed but left standing, so each captured pawn must
  // really be back in base.
  for (PawnId p : a->captured) EXPECT_EQ(b.pawn(p).position, kInBase) << c.what;
  std::string why;
  EXPECT_TRUE(b.is_ok(&why)) << c.what << ": " << why;
}

// The rows pair situations that differ in one condition. An opponent pair on track square 14
// survives a Classic pawn arriving from 10 with a 4, but both go back under Master, while a single
// pawn beside the pair is taken even in Classic. A joint on 11 stays joined when a 6 takes it to
// 14, and comes apart when a 4 takes it to 13, a protected square. When a rule changes, look for
// both rows of such a pair.
INSTANTIATE_TEST_SUITE_P(Table, Arrivals,
                         ::testing::Values(ArrivalCase{"leaving the base next to an opponent on the protected start",
                                                       Classic,
                                                       kTwo,
                                                       "0:-1 1:t0",
                                                       {0, 0},
                                                       6,
                                                       "0:0,-1,-1,-1 1:26,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Classic: a lone opponent is captured",
                                                       Classic,
                                                       kTwo,
                                                       "0:10 1:t14",
                                                       {0, 0},
                                                       4,
                                                       "0+:14,-1,-1,-1 1:-1,-1,-1,-1",
                                                       1,
                                                       true,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       true},
                                           ArrivalCase{"Classic: an opponent pair is safe, all three share",
                                                       Classic,
                                                       kTwo,
                                                       "0:10 1:t14,t14",
                                                       {0, 0},
                                                       4,
                                                       "0:14,-1,-1,-1 1:40,40,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Classic: of a pair and a single, only the single",
                                                       Classic,
                                                       kFour,
                                                       "0:10 1:t14,t14 2:t14",
                                                       {0, 0},
                                                       4,
                                                       "0+:14,-1,-1,-1 1:1,1,-1,-1 2:-1,-1,-1,-1 3:-1,-1,-1,-1",
                                                       1,
                                                       true,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       true},
                                           ArrivalCase{"Quick: an opponent pair is safe too",
                                                       Quick,
                                                       kTwo,
                                                       "0:10 1:t14,t14",
                                                       {0, 0},
                                                       4,
                                                       "0:14,-1,-1,-1 1:40,40,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Classic: own pawns share without a joint",
                                                       Classic,
                                                       kTwo,
                                                       "0:10,14",
                                                       {0, 0},
                                                       4,
                                                       "0:14,14,-1,-1 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Master: a second own pawn forms a joint",
                                                       Master,
                                                       kTwo,
                                                       "0:10,14",
                                                       {0, 0},
                                                       4,
                                                       "0:14j1,14j0,-1,-1 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       true,
                                                       false,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Master: no joint on a protected square",
                                                       Master,
                                                       kTwo,
                                                       "0:4,8",
                                                       {0, 0},
                                                       4,
                                                       "0:8,8,-1,-1 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Master: every opponent pawn on the square",
                                                       Master,
                                                       kTwo,
                                                       "0:10 1:t14,t14",
                                                       {0, 0},
                                                       4,
                                                       "0+:14,-1,-1,-1 1:-1,-1,-1,-1",
                                                       2,
                                                       true,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       true},
                                           ArrivalCase{"Master: nobody is captured on a protected square",
                                                       Master,
                                                       kTwo,
                                                       "0:5 1:t8",
                                                       {0, 0},
                                                       3,
                                                       "0:8,-1,-1,-1 1:34,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Master: a joint captures an opponent joint",
                                                       Master,
                                                       kTwo,
                                                       "0:10j,10j 1:t12j,t12j",
                                                       {0, 0},
                                                       4,
                                                       "0+:12j1,12j0,-1,-1 1:-1,-1,-1,-1",
                                                       2,
                                                       true,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       true},
                                           ArrivalCase{"Master: capture and joint in one stop",
                                                       Master,
                                                       kTwo,
                                                       "0:10,14 1:t14",
                                                       {0, 0},
                                                       4,
                                                       "0+:14j1,14j0,-1,-1 1:-1,-1,-1,-1",
                                                       1,
                                                       true,
                                                       true,
                                                       false,
                                                       0,
                                                       false,
                                                       true},
                                           ArrivalCase{"Master: a later capture opens nothing new",
                                                       Master,
                                                       kTwo,
                                                       "0+:10 1:t14",
                                                       {0, 0},
                                                       4,
                                                       "0+:14,-1,-1,-1 1:-1,-1,-1,-1",
                                                       1,
                                                       false,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       true},
                                           ArrivalCase{"Master: a joint on a 6 walks 3 and stays one",
                                                       Master,
                                                       kTwo,
                                                       "0:11j,11j",
                                                       {0, 1},
                                                       6,
                                                       "0:14j1,14j0,-1,-1 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Master: a joint falls apart on a star",
                                                       Master,
                                                       kTwo,
                                                       "0:5j,5j",
                                                       {0, 0},
                                                       6,
                                                       "0:8,8,-1,-1 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       true,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Master: a joint falls apart on the next start square",
                                                       Master,
                                                       kTwo,
                                                       "0:11j,11j 1:t13",
                                                       {0, 1},
                                                       4,
                                                       "0:13,13,-1,-1 1:39,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       true,
                                                       0,
                                                       false,
                                                       false},
                                           ArrivalCase{"Master: a joint home counts both pawns and throws again",
                                                       Master,
                                                       kTwo,
                                                       "0+:54j,54j",
                                                       {0, 0},
                                                       4,
                                                       "0+:56,56,-1,-1 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       true,
                                                       2,
                                                       false,
                                                       true},
                                           ArrivalCase{"Master: a joint home with the last two pawns finishes",
                                                       Master,
                                                       kTwo,
                                                       "0+:56,56,54j,54j",
                                                       {0, 3},
                                                       4,
                                                       "0+:56,56,56,56 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       true,
                                                       2,
                                                       true,
                                                       false},
                                           ArrivalCase{"Quick: the first pawn home finishes the seat",
                                                       Quick,
                                                       kTwo,
                                                       "0+:53",
                                                       {0, 0},
                                                       3,
                                                       "0+:56,-1,-1,-1 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       1,
                                                       true,
                                                       false},
                                           ArrivalCase{"Classic: the third pawn home throws again",
                                                       Classic,
                                                       kTwo,
                                                       "0:56,56,53",
                                                       {0, 2},
                                                       3,
                                                       "0:56,56,56,-1 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       1,
                                                       false,
                                                       true},
                                           ArrivalCase{"Classic: the fourth pawn home finishes",
                                                       Classic,
                                                       kTwo,
                                                       "0:56,56,56,53",
                                                       {0, 3},
                                                       3,
                                                       "0:56,56,56,56 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       1,
                                                       true,
                                                       false},
                                           ArrivalCase{"Master: a joint in the column stays one",
                                                       Master,
                                                       kTwo,
                                                       "0+:50j,50j",
                                                       {0, 0},
                                                       4,
                                                       "0+:52j1,52j0,-1,-1 1:-1,-1,-1,-1",
                                                       0,
                                                       false,
                                                       false,
                                                       false,
                                                       0,
                                                       false,
                                                       false}));

// Square 12 ends up holding two separate joints of one seat, which works only if a pawn's partner
// is fixed by its own record and not by who else stands on the square.
TEST(Arrivals, JointsStayPairsWhenAJointLandsOnAnOwnPawn) {
  // A joint that lands on an own single pawn keeps to itself; a further own pawn then joins the single one,
  // never a pawn that already has a partner.
  Board b = makeBoard(Master, kTwo, "0:12,10j,10j,9");
  // The joint of pawns 1 and 2 walks half of the 4, from 10 to 12, where pawn 0 stands alone. The
  // square is unprotected, so nothing but the existing partnership keeps a new joint from forming.
  auto a = b.play({0, 1}, 4);
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->jointFormed);
  EXPECT_EQ(b.snapshot().text(), "0:12,12j2,12j1,9 1:-1,-1,-1,-1");
  // Pawn 3 is single and walks the full throw, 9 to 12. Three own pawns are waiting there, and the
  // search for a partner has to pass over the two that are already joined.
  a = b.play({0, 3}, 3);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->jointFormed);
  EXPECT_EQ(a->jointWith, (PawnId{0, 0}));
  EXPECT_EQ(b.snapshot().text(), "0:12j3,12j2,12j1,12j0 1:-1,-1,-1,-1");
  std::string why;
  EXPECT_TRUE(b.is_ok(&why)) << why;
}

// Captures send a whole joint back at once, while the square's list is still being worked through.
// This test guards the case where the partner sent along comes up again later in that same walk.
TEST(Arrivals, ACapturedJointPartnerIsNotVisitedTwice) {
  // Master: the moving pawn meets an opponent joint stacked on an opponent single (single first, so it is no
  // blockade). Capturing one joint pawn sends its partner too; the single goes as well.
  Board b = makeBoard(Master, kTwo, "0:10 1:t14,t14j,t14j");
  // The text lists the pawns in arrival order, so the square holds pawns 0, 1, 2 of seat 1.
  // Working from the back, pawn 2 takes its partner 1 along, then pawn 0 follows. Visiting pawn 1
  // a second time would make the list four long instead of three.
  const auto a = b.play({0, 0}, 4);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->captured.size(), 3u);
  EXPECT_EQ(a->captured[0], (PawnId{1, 2}));  // the latest arrival first
  EXPECT_EQ(a->captured[1], (PawnId{1, 1}));  // its partner with it
  EXPECT_EQ(a->captured[2], (PawnId{1, 0}));
  // The one pawn left is the mover itself. Seat 0 starts at track square 0, so its entry 14 is
  // also track square 14.
  EXPECT_EQ(b.pawnsOn(b.squareAt(0, 14)).size(), 1u);
}

// An animated move is split in two: beginMove takes the pawns off their square and already sets
// the destination, finishMove puts them down and works out captures and joints. The test stops
// between the halves, where other code may look at the board, and checks that it is consistent
// there too.
TEST(Moves, TheTwoHalvesOfAMove) {
  Board b = makeBoard(Master, kTwo, "0:10j,10j 1:t20");
  const MoveStart start = b.beginMove({0, 0}, 6);
  ASSERT_TRUE(start.ok);
  // beginMove is given one pawn of the joint but reports both, in walking order. Whoever animates
  // the move has to move this whole list and not just the pawn that was asked for.
  EXPECT_EQ(start.pawns, (std::vector<PawnId>{{0, 1}, {0, 0}}));  // the partner walks first
  EXPECT_EQ(start.from, 10);
  // A joint walks half the throw: 6 gives 3 squares, so 10 becomes 13.
  EXPECT_EQ(start.to, 13);
  EXPECT_EQ(start.squares, 3);
  EXPECT_EQ(start.leftSquare, 10);
  // In flight: positions are the destination, the pawns stand on no list, the board is consistent.
  EXPECT_EQ(b.pawn({0, 0}).position, 13);
  EXPECT_TRUE(b.pawn({0, 1}).moving);
  // During the flight neither the square left nor the destination lists the pawns, although their
  // position already reads 13. Code that wants to know who stands on a square must therefore ask
  // the square's list and not compare positions.
  EXPECT_TRUE(b.pawnsOn(10).empty());
  EXPECT_TRUE(b.pawnsOn(13).empty());
  std::string why;
  EXPECT_TRUE(b.is_ok(&why)) << why;
  // A moving pawn cannot start another move, other pawns can.
  EXPECT_FALSE(b.beginMove({0, 0}, 2).ok);
  // The other seat's pawn completes a whole move, 20 to 23 on the track, while the joint is still
  // in the air. A move in flight blocks its own pawns, not the board.
  EXPECT_TRUE(b.play({1, 0}, 3).has_value());
  // One finishMove call, given either half's pawn that started the move, lands both pawns of the
  // joint; there is no second call for the partner.
  const Arrival a = b.finishMove({0, 0});
  EXPECT_EQ(a.landed, (std::vector<PawnId>{{0, 1}, {0, 0}}));
  EXPECT_EQ(a.handler, (PawnId{0, 1}));  // the later-placed pawn of a text joint is main
  // Protection belongs to the board layout and not to the seats in play: 13 is the start of corner
  // 1, where nobody sits in this two-seat match, and the joint still comes apart.
  EXPECT_TRUE(a.jointBroken);            // 13 is the next start square
  EXPECT_TRUE(b.is_ok(&why)) << why;
}

// A refusal must leave no trace, whether it comes from beginMove or from play, because callers may
// try a move just to learn if it is allowed.
TEST(Moves, IllegalMovesAreRefusedWithoutChange) {
  Board b = makeBoard(Quick, kTwo, "0:49,-1 1:t20");
  const std::string before = b.snapshot().text();
  // Each pair is a pawn and a throw. Pawn 0 on 49 with a 2 would enter the home column at 51
  // without a capture; pawn 1 is in base and gets a 5; 0 and 9 are no dice values; and there is no
  // pawn 5, as a seat has pawns 0 to 3. Bad numbers are refused like illegal moves instead of
  // being a precondition.
  for (auto [pawn, steps] : std::vector<std::pair<int, int>>{{0, 2}, {1, 5}, {0, 0}, {0, 9}, {5, 1}}) {
    const MoveStart s = b.beginMove({0, pawn}, steps);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(b.play({0, pawn}, steps).has_value());
  }
  // One comparison after all ten attempts is enough, since a change made by any of them would
  // still show in the text.
  EXPECT_EQ(b.snapshot().text(), before);
}

// sendToBase has to undo whatever state a pawn is in: joined, in flight, or already at home in the
// base.
TEST(Moves, SendToBaseTakesAJointBackWholeAndStopsAMoveInFlight) {
  Board b = makeBoard(Master, kTwo, "0:20j,20j,30");
  // The pawn asked for comes first in the result and its partner second. Sending just one would
  // leave the other joined to a pawn in base.
  auto sent = b.sendToBase({0, 1});
  EXPECT_EQ(sent, (std::vector<PawnId>{{0, 1}, {0, 0}}));
  EXPECT_EQ(b.snapshot().text(), "0:-1,-1,30,-1 1:-1,-1,-1,-1");
  // The move is begun and not finished, so pawn 2 stands on no square's list when it is sent back.
  // Sending it must work without finding it on a square.
  ASSERT_TRUE(b.beginMove({0, 2}, 3).ok);
  sent = b.sendToBase({0, 2});
  EXPECT_EQ(sent, (std::vector<PawnId>{{0, 2}}));
  // A leftover moving mark would keep the pawn from starting another move, as beginMove refuses a
  // pawn in flight.
  EXPECT_FALSE(b.pawn({0, 2}).moving);
  // A pawn already in base is listed and stays there.
  EXPECT_EQ(b.sendToBase({0, 3}), (std::vector<PawnId>{{0, 3}}));
  std::string why;
  EXPECT_TRUE(b.is_ok(&why)) << why;
}

// Squares are shared between the routes, so one list holds pawns of different seats whose own
// entries differ: track square 20 is entry 20 for corner 0, entry 7 for corner 1 and entry 46 for
// corner 2.
TEST(Squares, SharedSquaresListPawnsOfEverySeatInArrivalOrder) {
  Board b = makeBoard(Classic, kFour, "0:t20 1:t20 2:t20");
  const auto& list = b.pawnsOn(20);
  EXPECT_EQ(list, (std::vector<PawnId>{{0, 0}, {1, 0}, {2, 0}}));
  // Pawn 0 of seat 3 is in base. Removing a pawn that is not on the square returns false and
  // leaves the list as it was.
  EXPECT_FALSE(b.removeFromSquare(20, {3, 0}));
  EXPECT_EQ(b.pawnsOn(20).size(), 3u);
  // Removing from the middle keeps the order of the others. The order matters beyond this test,
  // since captures go through a square from its latest arrival.
  EXPECT_TRUE(b.removeFromSquare(20, {1, 0}));
  EXPECT_EQ(b.pawnsOn(20), (std::vector<PawnId>{{0, 0}, {2, 0}}));
}

// ------------------------------------------------------------------ random playouts

struct PlayoutResult {
  // Counts each throw, including those that were forfeited or moved nothing, because the loop
  // header does the counting. After a failed check it is the index of the failing throw.
  int throws = 0;
  // Stays false when the throw limit is reached with two or more sides still playing, and when a
  // check stopped the match early.
  bool ended = false;
  std::string finalBoard;
};

// Plays a match of bots (one pawn in three picked at random instead of the bot's choice, for variety) until
// one seat is left, checking the board after every move.
PlayoutResult playout(MyGameMode mode, std::vector<int> corners, uint64_t seed) {
  // The random generator is created here from the seed and is the one source of chance in the
  // function, so the arguments fix the whole match. Adding, removing or reordering a draw changes
  // every later throw and with it the printed signature.
  Board b(mode, corners);
  Random rng(seed);
  const int sides = b.sideCount();
  std::vector<bool> done(sides, false);
  int playing = sides, side = 0, sixes = 0;
  PlayoutResult r;
  // Passes the turn to the next side that has not finished. The count of sixes belongs to a single
  // turn and starts again here. The search ends only if some side is still playing, which holds at
  // each call because the loop runs while two or more are left.
  auto nextSide = [&] {
    sixes = 0;
    do side = (side + 1) % sides;
    while (done[side]);
  };
  // The limit turns a match that cannot end into a result with ended false instead of a test that
  // hangs.
  for (; r.throws < 40000 && playing > 1; ++r.throws) {
    // The upper bound is exclusive, so this throws 1 to 6.
    const int steps = rng.Range(1, 7);
    // The six rule comes before any move: it takes the sixes thrown so far in this turn and says
    // whether the throw is forfeited. A forfeited throw moves no pawn and passes the turn.
    const ThrowRule rule = applySixRule(sixes, steps);
    sixes = rule.sixesInRow;
    if (rule.forfeit) {
      nextSide();
      continue;
    }
    const PawnChoice choice = choosePawn(b, side, steps);
    // With no pawn to move the turn passes, even after a six that would otherwise have earned
    // another throw.
    if (choice.kind == PawnChoice::Kind::None) {
      nextSide();
      continue;
    }
    int pawn = choice.pawn;
    // Range(0, 3) gives 0, 1 or 2, hence one in three. The draw is made only when the choice was
    // scored, since the first condition is tested first. The pick is taken from the movable pawns,
    // so it is still a legal move, and it may turn out to be the pawn the bot chose anyway.
    if (choice.kind == PawnChoice::Kind::Scored && rng.Range(0, 3) == 0)
      pawn = choice.movable[rng.Range(0, static_cast<int>(choice.movable.size()))];
    // Has to be asked before play, while the pawn is still at its starting place. The destination
    // predicted here is then compared with the square the arrival reports, which keeps checkMove
    // and play in agreement.
    const MoveCheck check = checkMove(b, {side, pawn}, steps);
    const int square = b.squareAt(side, check.to);
    const auto a = b.play({side, pawn}, steps);
    std::string why;
    // The board is checked only if the move was carried out. ASSERT macros cannot be used in a
    // function that returns a value, so the failure is recorded by hand and the match is given up;
    // the result then has ended false and the calling test fails as well.
    if (!a || !b.is_ok(&why)) {
      ADD_FAILURE() << "seed " << seed << " throw " << r.throws << ": " << (a ? why : "legal move refused");
      return r;
    }
    EXPECT_EQ(a->square, square);
    // Holds in every mode: whoever stands on a protected square stays there, so a move with
    // captures must have ended elsewhere.
    if (!a->captured.empty()) {
      EXPECT_FALSE(b.isProtected(square));
    }
    // A joint that stops on a protected square has come apart, and no new one forms there, so the
    // pawn that handled the arrival must be single.
    if (b.isProtected(square)) {
      EXPECT_FALSE(b.pawn(a->handler).inJoint());
    }
    // Both pawns of every joint give the same answer for every throw.
    for (int s = 0; s < sides; ++s)
      for (int k = 0; k < kPawnsPerSide; ++k)
        if (const PawnState& st = b.pawn({s, k}); st.inJoint() && st.main) {
          // The condition on main takes each joint once, through its main pawn. All six throws are
          // tried, not just the one played, because a player may pick either pawn of a joint and
          // must get the same verdict.
          for (int t = 1; t <= 6; ++t) {
            EXPECT_EQ(checkMove(b, {s, k}, t).verdict, checkMove(b, {s, st.partner}, t).verdict);
          }
        }
    // Finishing comes before the extra throws: a side that is done gives up the turn even after a
    // six.
    if (a->seatFinished) {
      // Must be set before nextSide runs, or the search could hand the turn back to the finished
      // side.
      done[side] = true;
      --playing;
      // At least, and not exactly, because a joint can bring two pawns home in one move and so
      // step past the number needed.
      EXPECT_GE(b.finishedPawns(side), b.variant().pawnsToFinish);
      if (playing > 1) nextSide();
    } else if (!(rule.extraThrow || a->extraThrow)) {
      // Reached when neither the six rule nor the arrival gives another throw. Otherwise the side
      // stays the same and its count of sixes carries over to the next throw.
      nextSide();
    }
  }
  r.ended = playing <= 1;
  r.finalBoard = b.snapshot().text();
  return r;
}

// Plays three modes with two, four and three seats and four seeds each: 36 matches, every one
// played twice. The seats of the three-seat match are on corners 0, 1 and 3, so the gap between
// neighbours is uneven.
TEST(Playouts, EveryModeEndsWithConsistentBoardsAndTheSameSignatureEachRun) {
  // Gathers all matches into one number. The order of the loops is part of it, so adding a mode, a
  // seat layout or a seed changes the signature without any change in the rules.
  uint64_t signature = 1469598103934665603ull;
  for (MyGameMode mode : {Classic, Master, Quick})
    for (const auto& corners : {kTwo, kFour, std::vector<int>{0, 1, 3}})
      for (uint64_t seed = 1; seed <= 4; ++seed) {
        const PlayoutResult r = playout(mode, corners, seed);
        ASSERT_TRUE(r.ended) << "mode " << static_cast<int>(mode) << " seed " << seed << " did not end after "
                             << r.throws << " throws: " << r.finalBoard;
        // The same arguments must give the same match. A difference points to state kept between
        // runs or to chance that does not come from the seed.
        const PlayoutResult again = playout(mode, corners, seed);
        EXPECT_EQ(again.finalBoard, r.finalBoard);
        EXPECT_EQ(again.throws, r.throws);
        // The number of throws is added to the text, so two matches of different length still
        // differ when their final boards are alike. Each character is mixed in by xor and then a
        // multiplication, which makes the order count; the product wraps round in 64 bits, which
        // is well defined for unsigned numbers.
        for (char ch : r.finalBoard + std::to_string(r.throws))
          signature = (signature ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
      }
  // Printed so that a change of behaviour shows as a change of signature in the test log.
  std::printf("playout signature %016llx\n", static_cast<unsigned long long>(signature));
}

}  // namespace
}  // namespace td::board
