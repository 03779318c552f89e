// Throws and moves of another device (events 50 and 51): replayed on the receiving device without a throw or
// a hand-over there, the same board on both devices, and contents that no honest device sends — logged and
// dropped without touching the board.
#include <gtest/gtest.h>

#include "board_device.h"

namespace td::board {
namespace {

using testing::Device;
using testing::DeviceSetup;
using testing::kFrame;
using testing::runAll;

// Describes one device of a match. The ids are in seat order and myIndex says which of them plays
// here, so two devices of the same match take the same list and differ in name and index only.
DeviceSetup seatOf(std::string name, int myIndex, std::vector<std::string> ids, MyGameMode mode) {
  DeviceSetup s;
  s.name = std::move(name);
  s.ids = std::move(ids);
  s.myIndex = myIndex;
  s.mode = mode;
  s.botDice = {3, 3, 3, 3};
  s.botDelays = {2.0f, 2.0f, 2.0f, 2.0f};
  return s;
}

// A throws a 6, brings pawn 1 out to entry 0, throws a 3 and walks to entry 3, while B is fed by
// events only. Both boards must end alike, and the hand-over must come from A alone: a second one
// from B would pass the turn twice.
TEST(RemoteMoves, AReceivedMoveNeitherThrowsNorHandsOverOnTheReceivingDevice) {
  Device a(seatOf("A", 0, {"alice", "bob"}, MyGameMode::Classic));
  Device b(seatOf("B", 1, {"alice", "bob"}, MyGameMode::Classic));
  testing::link(a, b);
  // Each device keeps its own idea of whose turn it is, so both are told.
  a.giveTurn(0);
  b.giveTurn(0);
  a.nextThrows({6, 3});
  ASSERT_TRUE(a.tapDie());
  runAll({&a, &b}, 0.7);
  // The 6 can bring out any of the four pawns, so A has to tap one. The 3 later has a single
  // movable pawn and needs no tap.
  ASSERT_TRUE(a.tapPawn(0, 1));
  runAll({&a, &b}, 0.4);
  // A throws again after its 6; B only shows what A did.
  EXPECT_TRUE(a.die(0).button->interactable);
  EXPECT_EQ(b.pawn(0, 1).currentPosition(), 0);
  EXPECT_EQ(b.die(0).diceValueObject->GetComponent<Image>()->sprite->name, "dice_6");
  EXPECT_EQ(b.count("Received event Ludo: 50"), 1);
  EXPECT_EQ(b.count("Received event Ludo: 51"), 1);
  EXPECT_FALSE(b.die(1).button->interactable) << "nothing lets B's player throw";
  EXPECT_FALSE(b.pawn(0, 1).myTurn);

  ASSERT_TRUE(a.tapDie());
  // Covers the roll, three squares at 0.13 s each and a little slack, but stays short of the
  // second that passes before the hand-over.
  runAll({&a, &b}, 0.7 + 3 * 0.13 + 0.1);
  // A throw travels as "value;seat" and a move as "pawn;seat;value".
  EXPECT_EQ(a.room->texts(match::kDiceThrown), (std::vector<std::string>{"6;0", "3;0"}));
  EXPECT_EQ(a.room->texts(match::kPawnMoved), (std::vector<std::string>{"1;0;6", "1;0;3"}));
  EXPECT_EQ(b.pawn(0, 1).currentPosition(), 3);
  runAll({&a, &b}, 1.2);
  // A handed the turn on (event 172); B never did, and follows A's 172 to its own player's turn.
  EXPECT_EQ(a.turns->count("SendFinishTurn"), 1);
  EXPECT_EQ(b.turns->count("SendFinishTurn"), 0);
  EXPECT_EQ(b.count("move finished call finish turn"), 0);
  EXPECT_EQ(b.turns->current, 1);
  EXPECT_TRUE(b.die(1).button->interactable);
  EXPECT_EQ(b.turns->count("PlayMyTurnSound"), 1) << "only B's own turn start";
  // B restarted the timer after each replayed move instead of continuing the turn.
  EXPECT_GE(b.turns->count("restartTimer"), 2);
  // Each device has its own App, and its snapshot is taken inside that app's scope. A's text is
  // kept in a string before B's scope is opened.
  App::Scope sa(a.app);
  const std::string boardA = a.controller->snapshot().text();
  App::Scope sb(b.app);
  EXPECT_EQ(b.controller->snapshot().text(), boardA);
  // Pins the text itself, since two boards that were wrong in the same way would still be equal.
  EXPECT_EQ(boardA, "0:-1,3,-1,-1 1:-1,-1,-1,-1");
}

// The text "3;2;4" is pawn 3 of seat 2, not pawn 2 of seat 3: only the pawn placed on 10 can reach
// 14.
TEST(RemoteMoves, AMoveOfSeatTwoPawnThreeByFourWalksFourSquaresOrTwoForAJoint) {
  Device dev(seatOf("D", 0, {"alice", "bob", "carol", "dave"}, MyGameMode::Master));
  App::Scope scope(dev.app);
  dev.giveTurn(2);
  dev.place(2, 3, 10);
  dev.controller->OnEvent(match::kPawnMoved, std::string("3;2;4"), 3);
  dev.run(4 * 0.13 + 3 * kFrame);
  EXPECT_EQ(dev.pawn(2, 3).currentPosition(), 14);
  dev.place(2, 0, 20);
  dev.place(2, 1, 20);
  // Pawn 1 becomes the main one. The event below names pawn 0, and both must still walk from 20 to
  // 22, as the value sent is the whole throw and the receiver halves it.
  dev.join(2, 1, 0);
  dev.controller->OnEvent(match::kPawnMoved, std::string("0;2;4"), 3);
  dev.run(2 * 0.13 + 3 * kFrame);
  EXPECT_EQ(dev.pawn(2, 0).currentPosition(), 22);
  EXPECT_EQ(dev.pawn(2, 1).currentPosition(), 22);
  EXPECT_EQ(dev.turns->count("SendFinishTurn"), 0);
  EXPECT_EQ(dev.errorsStartingWith("Dropped event"), 0);
}

// One event to be refused. The content can be nothing, a number or a text, so wrong types are
// covered as well as wrong texts.
struct BadEvent {
  const char* what;
  uint8_t code;
  EventContent content;
};

class BadEvents : public ::testing::TestWithParam<BadEvent> {};

// The refusal must be logged at once. The virtual clock then runs for a second, so that a roll or
// a walk started by mistake would have time to show in the board, the turn calls or the log.
TEST_P(BadEvents, AreLoggedAndDroppedWithoutTouchingTheBoard) {
  const BadEvent& e = GetParam();
  // Seats: alice (here), bob and carol (other devices), a bot. Bob's pawn 0 stands on entry 10, carol's
  // pawn 0 three squares before her home.
  Device dev(seatOf("D", 0, {"alice", "bob", "carol", "_BOT0"}, MyGameMode::Master));
  App::Scope scope(dev.app);
  // Bob has the turn, so a row that names seat 1 cannot owe its refusal to its being another
  // seat's turn.
  dev.giveTurn(1);
  // From here a throw of 4 is a legal move to 14, so the malformed variants of "0;1;4" fail for
  // their form and not for the position.
  dev.place(1, 0, 10);
  dev.place(0, 0, 5);
  dev.place(2, 0, 53);
  const std::string before = dev.controller->snapshot().text();
  // Counted after the turn was given, because starting a turn makes calls of its own.
  const size_t callsBefore = dev.turns->calls.size();
  dev.controller->OnEvent(e.code, e.content, 2);
  EXPECT_EQ(dev.errorsStartingWith("Dropped event " + std::to_string(e.code)), 1) << e.what;
  dev.run(1.0);
  EXPECT_EQ(dev.controller->snapshot().text(), before) << e.what;
  EXPECT_EQ(dev.turns->calls.size(), callsBefore) << e.what << ": no timer was paused or restarted";
  EXPECT_EQ(dev.count("Set dice value called"), 0) << e.what;
  // Receipt is logged even for an event that is then dropped.
  EXPECT_EQ(dev.count("Received event Ludo: " + std::to_string(e.code)), 1);
}

// Some rows are well formed and fail on the state of the match: seat 0 plays on this device, seat
// 3 is a bot, pawn 1 of seat 1 is in base and cannot leave with a 3, and 53 + 5 = 58 lies past
// home on 56. "+6;1" is refused for its sign although the value would be in range.
INSTANTIATE_TEST_SUITE_P(
    Table, BadEvents,
    ::testing::Values(
        BadEvent{"throw with no content", 50, std::monostate{}}, BadEvent{"throw as a number", 50, int32_t{6}},
        BadEvent{"throw, empty text", 50, std::string("")}, BadEvent{"throw, one field", 50, std::string("6")},
        BadEvent{"throw, three fields", 50, std::string("6;1;2")},
        BadEvent{"throw, not a number", 50, std::string("x;1")},
        BadEvent{"throw, signed value", 50, std::string("+6;1")}, BadEvent{"throw, value 0", 50, std::string("0;1")},
        BadEvent{"throw, value 7", 50, std::string("7;1")},
        BadEvent{"throw, huge value", 50, std::string("99999999999;1")},
        BadEvent{"throw, no such seat", 50, std::string("6;4")},
        BadEvent{"throw, negative seat", 50, std::string("6;-1")},
        BadEvent{"throw for the local seat", 50, std::string("6;0")},
        BadEvent{"throw for a bot", 50, std::string("6;3")}, BadEvent{"move as a number", 51, int32_t{1}},
        BadEvent{"move, two fields", 51, std::string("0;1")}, BadEvent{"move, not a number", 51, std::string("a;1;4")},
        BadEvent{"move, pawn 4", 51, std::string("4;1;4")}, BadEvent{"move, no such seat", 51, std::string("0;9;4")},
        BadEvent{"move, value 0", 51, std::string("0;1;0")}, BadEvent{"move, value 7", 51, std::string("0;1;7")},
        BadEvent{"move of the local seat", 51, std::string("0;0;4")},
        BadEvent{"move of a bot", 51, std::string("0;3;6")},
        BadEvent{"move this board does not allow", 51, std::string("1;1;3")},
        BadEvent{"move past the home square", 51, std::string("0;2;5")}));

// The counterpart of the refusals: a good throw and a good move of the same seat take effect, and
// an event code the board has no use for is noted without an error.
TEST(RemoteMoves, WellFormedEventsAreAppliedAndOtherCodesIgnored) {
  Device dev(seatOf("D", 0, {"alice", "bob", "carol", "_BOT0"}, MyGameMode::Master));
  App::Scope scope(dev.app);
  dev.giveTurn(1);
  dev.place(1, 0, 10);
  dev.controller->OnEvent(50, std::string("4;1"), 2);
  // The roll starts and the value is stored as soon as the event comes in; the face follows when
  // the animation ends.
  EXPECT_TRUE(dev.die(1).rolling());
  EXPECT_EQ(dev.controller->steps, 4);
  EXPECT_EQ(dev.turns->count("PauseTimers"), 1);
  dev.run(0.7);
  EXPECT_EQ(dev.die(1).diceValueObject->GetComponent<Image>()->sprite->name, "dice_4");
  EXPECT_FALSE(dev.marked(1, 0)) << "another human's throw is only shown";
  dev.controller->OnEvent(51, std::string("0;1;4"), 2);
  // The board position jumps to 10 + 4 = 14 at once, while the pawn on screen is still walking.
  // Code that needs the end of the walk cannot rely on this position.
  EXPECT_EQ(dev.pawn(1, 0).currentPosition(), 14);
  // A second move of the pawn while it still walks is refused.
  dev.controller->OnEvent(51, std::string("0;1;4"), 2);
  EXPECT_EQ(dev.errorsStartingWith("Dropped event 51"), 1);
  dev.run(1.0);
  // Still 14 and not 18: the refused repeat was not queued for later either.
  EXPECT_EQ(dev.pawn(1, 0).currentPosition(), 14);
  dev.controller->OnEvent(172, int32_t{1}, 2);
  dev.controller->OnEvent(99, std::string("junk"), 2);
  // The count is still the one from the repeated move, so neither 172 nor 99 was reported as
  // dropped.
  EXPECT_EQ(dev.errorsStartingWith("Dropped event"), 1);
  EXPECT_EQ(dev.count("Received event Ludo: 99"), 1);
}

TEST(RemoteMoves, ABoardThatDoesNotListenTakesEventsOnlyFromTheTurnManager) {
  DeviceSetup setup = seatOf("B", 1, {"alice", "bob"}, MyGameMode::Classic);
  // The controller does not subscribe to the room's events, so whoever holds them back decides
  // when each one is applied.
  setup.listen = false;
  Device b(setup);
  App::Scope scope(b.app);
  b.giveTurn(0);
  b.place(0, 0, 10);
  b.room->deliver(51, std::string("0;0;4"), 1);  // the room's own delivery reaches no board listener
  EXPECT_EQ(b.count("Received event Ludo: 51"), 0);
  EXPECT_EQ(b.pawn(0, 0).currentPosition(), 10);
  b.controller->applyRemoteEvent(51, std::string("0;0;4"));  // as the turn manager releases it
  EXPECT_EQ(b.pawn(0, 0).currentPosition(), 14);
  // The controller stays busy for the whole walk although the position is already the new one.
  // This is how a caller can tell when the next event may be applied.
  EXPECT_TRUE(b.controller->busy());
  b.run(4 * 0.13 + 3 * kFrame);
  EXPECT_FALSE(b.controller->busy());
}

// Seat 1 leaves with two pawns in a joint, one in the middle of a walk and one in base. Each pawn
// is sent back by its own call, and the calls must cope with a partner or a walk that is still
// active.
TEST(SeatLeaving, ItsPawnsLeaveTheBoardEvenInAJointOrMidWalk) {
  Device dev(seatOf("D", 0, {"alice", "bob", "carol"}, MyGameMode::Master));
  App::Scope scope(dev.app);
  dev.giveTurn(1);
  dev.place(1, 0, 20);
  dev.place(1, 1, 20);
  dev.join(1, 1, 0);
  dev.place(1, 2, 30);
  dev.place(2, 0, 4);                                    // another seat's pawn, which stays
  dev.controller->OnEvent(51, std::string("2;1;5"), 2);  // bob's pawn 2 is walking
  ASSERT_TRUE(dev.board().pawn(dev.id(1, 2)).moving);
  for (int k = 0; k < 4; ++k) dev.pawn(1, k).GoToInitPosition(false, true);  // the turn manager's removal
  for (int k = 0; k < 4; ++k) EXPECT_EQ(dev.pawn(1, k).currentPosition(), -1) << k;
  // Sending pawn 0 back must also dissolve the joint, or it would go on pointing to a partner that
  // is in base.
  EXPECT_EQ(dev.pawn(1, 0).pawnInJoint(), nullptr);
  EXPECT_TRUE(dev.pawn(1, 0).pawnTop->activeSelf());
  // Lets the flights back end, and gives the interrupted walk time to complete if it had not been
  // stopped.
  dev.run(1.0);
  EXPECT_FALSE(dev.controller->busy());
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(dev.pawn(1, k).gameObject().rect().anchoredPosition, dev.pawn(1, k).initPosition) << k;
  EXPECT_EQ(dev.count("Main in joint"), 0) << "the called-off walk applies nothing";
  EXPECT_EQ(dev.pawn(2, 0).currentPosition(), 4);
  std::string why;
  EXPECT_TRUE(dev.board().is_ok(&why)) << why;
}

}  // namespace
}  // namespace td::board
