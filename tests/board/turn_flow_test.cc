// Whole turns on the virtual clock, from the throw to the hand-over: the local player's throws and taps,
// automatic moves, the rule of sixes, captures, joints (and the two orders of their completions), finishing,
// and bots playing from the shared plan with their think times.
#include <gtest/gtest.h>

#include <algorithm>

#include "board_device.h"
#include "core/static_strings.h"

namespace td::board {
namespace {

using testing::Device;
using testing::DeviceSetup;
using testing::kFrame;

constexpr double kRoll = 0.6;  // the rolling animation of the built board

// A match of the local player in seat 0 against a bot in seat 1. The delays grow by 0.1 s from
// entry to entry, so a measured pause tells which entry of the plan was used.
DeviceSetup duel(MyGameMode mode) {
  DeviceSetup s;
  s.mode = mode;
  s.ids = {"alice", "_BOT0"};
  s.myIndex = 0;
  s.botDice = {1, 1, 6, 1, 4, 1, 2, 3};
  s.botDelays = {2.0f, 2.1f, 2.2f, 2.3f, 2.4f, 2.5f, 2.6f, 2.7f};
  return s;
}

std::string faceOf(GameDiceController& die) { return die.diceValueObject->GetComponent<Image>()->sprite->name; }

// A throw of 4 takes the only pawn on the board from 10 to 14. The test follows the turn through
// the log times: tap, face, walk, arrival, hand-over.
TEST(LocalTurn, OneMovablePawnMovesAtOnceAndTheTurnPassesASecondAfterItArrives) {
  Device dev(duel(MyGameMode::Classic));
  App::Scope scope(dev.app);
  auto* platform = static_cast<HeadlessPlatform*>(&dev.app.platform());
  dev.place(0, 0, 10);
  dev.giveTurn(0);
  GameDiceController& die = dev.die(0);
  EXPECT_TRUE(die.button->interactable);
  EXPECT_TRUE(die.arrowObject->activeSelf());
  EXPECT_FALSE(die.notInteractable->activeSelf());
  EXPECT_EQ(dev.count("Vibrate"), 1);
  EXPECT_EQ(platform->vibrations, 1);
  EXPECT_EQ(dev.turns->count("PlayMyTurnSound"), 1);

  dev.nextThrows({4});
  ASSERT_TRUE(dev.tapDie());
  EXPECT_FALSE(die.button->interactable);
  EXPECT_FALSE(die.arrowObject->activeSelf());
  // The throw is sent with the tap, before the face is known on this screen, so other devices can
  // roll at the same time.
  EXPECT_EQ(dev.room->texts(match::kDiceThrown), std::vector<std::string>{"4;0"});
  EXPECT_EQ(dev.count("Value: 4"), 1);
  EXPECT_TRUE(dev.controller->busy());
  // Waits for the roll and three more frames, because steps on the clock come in whole frames and
  // an animation can end slightly late.
  dev.run(kRoll + 3 * kFrame);
  EXPECT_EQ(faceOf(die), "dice_4");
  EXPECT_EQ(dev.count("Set dice value called"), 1);
  // The only movable pawn moved without a tap and its move was sent with the full throw.
  EXPECT_EQ(dev.count("Make move button"), 1);
  EXPECT_EQ(dev.room->texts(match::kPawnMoved), std::vector<std::string>{"0;0;4"});
  // Already the destination although the walk has only begun; the drawn pawn gets there 4 x 0.13 =
  // 0.52 s later.
  EXPECT_EQ(dev.pawn(0, 0).currentPosition(), 14);

  dev.run(2.0);
  const double moved = dev.timeOf("Make move button");
  const double arrived = dev.timeOf("Main in joint");
  EXPECT_NEAR(arrived - moved, 4 * 0.13, 2.5 * kFrame) << "four squares take 4 x 0.13 s";
  // The check above allows a deviation both ways; this one rules out arriving early.
  EXPECT_GE(arrived - moved, 4 * 0.13 - 1e-6);
  ASSERT_EQ(dev.turns->count("SendFinishTurn"), 1);
  EXPECT_NEAR(dev.turns->lastTime("SendFinishTurn") - arrived, 1.0, 1.5 * kFrame);
  EXPECT_EQ(dev.count("move finished call finish turn"), 1);
  // The walk must end exactly on the square and at the original size, or small errors would add up
  // from move to move.
  EXPECT_EQ(dev.pawn(0, 0).gameObject().rect().anchoredPosition, dev.pawn(0, 0).path[14]->rect().anchoredPosition);
  EXPECT_EQ(dev.pawn(0, 0).gameObject().rect().scale, dev.pawn(0, 0).initScale);
  EXPECT_FALSE(dev.controller->busy());

  // The timer calls of the turn, in order: paused while the die rolls, refilled for the choice, paused while
  // the pawn walks, and not refilled before the hand-over.
  std::vector<std::string> order;
  // Leaves out the sound, which is no timer call, and whatever comes after the hand-over, which
  // belongs to the next turn.
  for (const auto& c : dev.turns->calls)
    if (c.name != "PlayMyTurnSound" && c.time <= dev.turns->lastTime("SendFinishTurn")) order.push_back(c.name);
  EXPECT_EQ(order,
            (std::vector<std::string>{"PauseTimers", "restartTimer", "restartTimer", "PauseTimers", "SendFinishTurn"}));
}

// The first 6 brings pawn 2 out to entry 0 and the second takes it to 6. The third is shown but
// gives nothing to choose, and the turn passes one second after its face.
TEST(LocalTurn, ThreeSixesInARowTheThirdIsNotPlayed) {
  Device dev(duel(MyGameMode::Classic));
  App::Scope scope(dev.app);
  dev.giveTurn(0);
  dev.nextThrows({6, 6, 6});
  ASSERT_TRUE(dev.tapDie());
  dev.run(kRoll + 3 * kFrame);
  // A 6 with every pawn in base: all four are marked and wait for a tap.
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(dev.marked(0, k)) << k;
  EXPECT_EQ(dev.count("Make move button"), 0);
  ASSERT_TRUE(dev.tapPawn(0, 2));
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(dev.marked(0, k)) << k;
  dev.run(0.25 + 3 * kFrame);
  EXPECT_EQ(dev.pawn(0, 2).currentPosition(), 0);
  EXPECT_TRUE(dev.die(0).button->interactable) << "the 6 earns a throw";
  EXPECT_EQ(dev.turns->count("PlayMyTurnSound"), 2);

  ASSERT_TRUE(dev.tapDie());
  dev.run(kRoll + 3 * kFrame);
  // The three pawns in base can leave with this 6 and pawn 2 can walk, so there are again four
  // choices.
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(dev.marked(0, k)) << k;
  ASSERT_TRUE(dev.tapPawn(0, 2));
  dev.run(6 * 0.13 + 3 * kFrame);
  EXPECT_EQ(dev.pawn(0, 2).currentPosition(), 6);
  EXPECT_TRUE(dev.die(0).button->interactable) << "the second 6 earns a throw";

  ASSERT_TRUE(dev.tapDie());
  dev.run(kRoll + 3 * kFrame);
  // The index counts from 0, so this is the time of the third face.
  const double face = dev.timeOf("Set dice value called", 2);
  ASSERT_GT(face, 0);
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(dev.marked(0, k)) << k;
  EXPECT_EQ(dev.controller->SixStepsCount, 3);
  EXPECT_FALSE(dev.controller->nextShotPossible);
  EXPECT_EQ(dev.turns->count("TurnLost:ThirdSix"), 1) << "the player is told why the turn passes";
  dev.run(1.2);
  ASSERT_EQ(dev.turns->count("SendFinishTurn"), 1);
  EXPECT_NEAR(dev.turns->lastTime("SendFinishTurn") - face, 1.0, 1.5 * kFrame);
  EXPECT_EQ(dev.pawn(0, 2).currentPosition(), 6);
  // Three throws but only two moves were sent: the forfeited 6 reaches the other devices as a
  // throw alone.
  EXPECT_EQ(dev.room->texts(match::kPawnMoved), (std::vector<std::string>{"2;0;6", "2;0;6"}));
  // The timers keep running after the third 6: nothing pauses them until the hand-over.
  for (const auto& c : dev.turns->calls)
    if (c.time > face && c.time < dev.turns->lastTime("SendFinishTurn")) {
      EXPECT_NE(c.name, "PauseTimers");
    }
}

// With all pawns in base a 3 moves nothing. The second before the hand-over therefore counts from
// the face and not from an arrival, and leaves the player time to see the throw.
TEST(LocalTurn, AThrowNobodyCanPlayPassesTheTurnASecondLater) {
  Device dev(duel(MyGameMode::Classic));
  App::Scope scope(dev.app);
  dev.giveTurn(0);
  dev.nextThrows({3});
  ASSERT_TRUE(dev.tapDie());
  dev.run(kRoll + 3 * kFrame);
  const double face = dev.timeOf("Set dice value called");
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(dev.marked(0, k));
  EXPECT_EQ(dev.count("game controller call finish turn"), 1);
  // The pause may fall on the same instant as the face; the tiny margin keeps rounding from
  // failing the test.
  EXPECT_GT(dev.turns->lastTime("PauseTimers"), face - 1e-9);
  dev.run(1.2);
  ASSERT_EQ(dev.turns->count("SendFinishTurn"), 1);
  EXPECT_NEAR(dev.turns->lastTime("SendFinishTurn") - face, 1.0, 1.5 * kFrame);
  EXPECT_TRUE(dev.room->texts(match::kPawnMoved).empty());
}

TEST(LocalTurn, TheOnlyMovableJointMovesWithoutATapThroughItsPawnThatIsNotMain) {
  Device dev(duel(MyGameMode::Master));
  App::Scope scope(dev.app);
  dev.place(0, 0, 10);
  dev.place(0, 1, 10);
  dev.join(0, 1, 0);  // pawn 1 is main
  dev.giveTurn(0);
  dev.nextThrows({4});
  ASSERT_TRUE(dev.tapDie());
  dev.run(kRoll + 3 * kFrame);
  // The text carries the whole throw of 4 although the joint walks 2, since the receiving board
  // does the halving itself. Sending the halved value would make the joint walk one square there.
  EXPECT_EQ(dev.room->texts(match::kPawnMoved), std::vector<std::string>{"0;0;4"});
  EXPECT_EQ(dev.controller->steps, 2) << "a joint walks half the throw";
  // Two squares of walking: both pawns go from 10 to 12 and stay joined on that unprotected
  // square.
  dev.run(2 * 0.13 + 3 * kFrame);
  EXPECT_EQ(dev.pawn(0, 0).currentPosition(), 12);
  EXPECT_EQ(dev.pawn(0, 1).currentPosition(), 12);
  EXPECT_EQ(dev.pawn(0, 0).pawnInJoint(), &dev.pawn(0, 1));
  EXPECT_TRUE(dev.pawn(0, 0).pawnTopMultiple->activeSelf());
  dev.run(1.1);
  EXPECT_EQ(dev.turns->count("SendFinishTurn"), 1);
}

// Pawn 0 walks from 10 to 14 and meets the bot's pawn there. The two paths start half a track of
// 52 squares apart, so the bot's entry 40 is square 40 + 26 - 52 = 14.
TEST(LocalTurn, ACaptureSendsThePawnHomeOpensTheHomeStretchAndEarnsAThrow) {
  Device dev(duel(MyGameMode::Master));
  App::Scope scope(dev.app);
  dev.place(0, 0, 10);
  dev.place(1, 0, 40);  // the bot's corner-2 entry 40 is track square 14
  SceneObject* lock = dev.seat(0).homeLockObjects.get();
  EXPECT_TRUE(lock->activeSelf());
  dev.giveTurn(0);
  dev.nextThrows({4});
  ASSERT_TRUE(dev.tapDie());
  dev.run(kRoll + 4 * 0.13 + 4 * kFrame);
  // The captured pawn is in base on the board as soon as the capture is applied; its flight back
  // on screen takes another 0.25 s.
  EXPECT_EQ(dev.pawn(1, 0).currentPosition(), -1);
  EXPECT_EQ(dev.count("Current position40"), 1);
  EXPECT_TRUE(dev.seat(0).canEnterHome);
  // Only the side that captured may enter its column; losing a pawn opens nothing.
  EXPECT_FALSE(dev.seat(1).canEnterHome);
  EXPECT_FALSE(lock->activeSelf());
  EXPECT_TRUE(dev.seat(1).homeLockObjects->activeSelf());
  EXPECT_TRUE(dev.die(0).button->interactable) << "a capture earns a throw";
  dev.run(0.25 + 2 * kFrame);
  EXPECT_EQ(dev.pawn(1, 0).gameObject().rect().anchoredPosition, dev.pawn(1, 0).initPosition);
  EXPECT_EQ(dev.turns->count("SendFinishTurn"), 0);
}

// A joint's two completions in either order continue the turn exactly once.
enum class Order { Natural, PartnerFirst, MainFirst };
// One arrival of a joint and what must follow from it. In each row exactly one of hand-over, extra
// throw and finish is expected.
struct JointCase {
  const char* what;
  int from;  // the joint's path entry
  // The whole throw; the joint walks half, so a 4 leads from 14 to 16, from 11 to the protected 13
  // and from 54 home to 56.
  int throwValue;
  // Has to be true for the rows that start on 54, since Master keeps the column locked until a
  // capture.
  bool homeOpen;
  int alreadyHome;  // pawns 2 and 3 wait on the home square (counted as finished)
  int handOvers, extraThrows, finishes;
  int finishedAfter;
};

class JointArrival : public ::testing::TestWithParam<std::tuple<JointCase, Order>> {};

// Moves the joint and either lets both walks end by themselves or ends them by hand in a fixed
// order. Whichever pawn arrives last has to apply the move once for both; applying it for each
// would hand over or reward twice.
TEST_P(JointArrival, TheTurnContinuesOnce) {
  const auto& [c, order] = GetParam();
  Device dev(duel(MyGameMode::Master));
  App::Scope scope(dev.app);
  // Keeps the bot from taking its turn during the wait, so the counted calls all stem from this
  // move.
  dev.turns->autoPass = false;
  dev.place(0, 0, c.from);
  dev.place(0, 1, c.from);
  dev.join(0, 1, 0);  // pawn 1 is main
  for (int k = 0; k < c.alreadyHome; ++k) dev.place(0, 2 + k, 56);
  // The pawns were placed on the home square and did not walk there, so the count of finished
  // pawns is set to match.
  dev.seat(0).finishedPawns = c.alreadyHome;
  dev.board().setCanEnterHome(dev.id(0, 0).side, c.homeOpen);
  dev.giveTurn(0);
  // Starting the turn has played the sound once already; only sounds after that stand for extra
  // throws.
  const int soundsBefore = dev.turns->count("PlayMyTurnSound");
  dev.controller->steps = c.throwValue;
  dev.pawn(0, 0).MakeMove();  // as the automatic move does: through the pawn that is not main
  if (order != Order::Natural) {
    for (int k : {0, 1}) {
      // Both the coroutines and the tweens are stopped, or the natural arrivals would come on top
      // of the calls to MoveFinished below.
      dev.pawn(0, k).StopAllCoroutines();
      dev.app.tweens().Stop(dev.pawn(0, k));
    }
    // Pawn 1 is main, so PartnerFirst begins with pawn 0 and MainFirst with pawn 1.
    const int first = order == Order::PartnerFirst ? 0 : 1;
    dev.pawn(0, first).MoveFinished();
    EXPECT_EQ(dev.count("Main in joint"), 0) << "nothing is applied before both pawns arrived";
    dev.pawn(0, 1 - first).MoveFinished();
  }
  dev.run(2.0);
  EXPECT_EQ(dev.count("Main in joint"), 1) << c.what;
  EXPECT_EQ(dev.turns->count("SendFinishTurn"), c.handOvers) << c.what;
  EXPECT_EQ(dev.count("move finished call finish turn"), c.handOvers) << c.what;
  EXPECT_EQ(dev.turns->count("PlayMyTurnSound") - soundsBefore, c.extraThrows) << c.what;
  EXPECT_EQ(dev.turns->count("FinishedGame"), c.finishes) << c.what;
  EXPECT_EQ(dev.seat(0).finishedPawns, c.finishedAfter) << c.what;
  // One line for each pawn that got home in this move: 2 - 0 and 4 - 2 both give two, and the rows
  // that stay on the track give none.
  EXPECT_EQ(dev.count("FINISHSSSS"), c.finishedAfter - c.alreadyHome) << c.what;
  std::string why;
  EXPECT_TRUE(dev.board().is_ok(&why)) << why;
  EXPECT_FALSE(dev.controller->busy());
}

// Four arrivals times three orders make twelve runs. Getting two pawns home earns a throw while
// the seat still has pawns to bring in; with the last two the game is finished for the seat and
// there is no further throw.
INSTANTIATE_TEST_SUITE_P(
    BothOrders, JointArrival,
    ::testing::Combine(::testing::Values(JointCase{"plain square, joint stays", 14, 4, false, 0, 1, 0, 0, 0},
                                         JointCase{"protected square, joint falls apart", 11, 4, false, 0, 1, 0, 0, 0},
                                         JointCase{"home, two of four", 54, 4, true, 0, 0, 1, 0, 2},
                                         JointCase{"home, the last two", 54, 4, true, 2, 0, 0, 1, 4}),
                       ::testing::Values(Order::Natural, Order::PartnerFirst, Order::MainFirst)));

// A pawn goes from 53 to 56, and in Quick one is enough. Finishing must take precedence over both
// the extra throw for reaching home and the hand-over, so FinishedGame is the only way this turn
// ends.
TEST(LocalTurn, InQuickTheFirstPawnHomeFinishesTheSeatAndNothingElseEndsTheTurn) {
  Device dev(duel(MyGameMode::Quick));
  App::Scope scope(dev.app);
  dev.turns->autoPass = false;
  dev.place(0, 0, 53);
  // Without this the lock of Quick would refuse the move in the column, as no capture has been
  // made.
  dev.board().setCanEnterHome(dev.id(0, 0).side, true);
  dev.giveTurn(0);
  dev.nextThrows({3});
  ASSERT_TRUE(dev.tapDie());
  dev.run(kRoll + 3 * 0.13 + 2.0);
  EXPECT_EQ(dev.pawn(0, 0).currentPosition(), 56);
  EXPECT_EQ(dev.turns->count("FinishedGame"), 1);
  EXPECT_EQ(dev.turns->count("SendFinishTurn"), 0);
  EXPECT_EQ(dev.turns->count("PlayMyTurnSound"), 1) << "no further throw";
  EXPECT_EQ(dev.seat(0).finishedPawns, 1);
  EXPECT_EQ(dev.count("FINISHSSSS"), 1);
  const auto& sounds = static_cast<HeadlessPlatform&>(dev.app.platform()).sounds;
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "pawn_home"), 1);
}

// The turn can be taken away at two points, before the throw and between the throw and the choice.
// In both cases nothing may be left to tap, or the player could still act in the opponent's turn.
TEST(LocalTurn, AHandedOnTurnTakesTheDieAndTheMarksAway) {
  Device dev(duel(MyGameMode::Classic));
  App::Scope scope(dev.app);
  dev.turns->autoPass = false;
  dev.giveTurn(0);
  dev.controller->setOpponentTurn();  // the turn timer ran out before the throw
  EXPECT_FALSE(dev.tapDie());
  EXPECT_TRUE(dev.die(0).notInteractable->activeSelf());
  EXPECT_FALSE(dev.die(0).arrowObject->activeSelf());

  dev.giveTurn(0);
  dev.nextThrows({6});
  ASSERT_TRUE(dev.tapDie());
  dev.run(kRoll + 3 * kFrame);
  EXPECT_TRUE(dev.marked(0, 0));
  dev.controller->setOpponentTurn();  // ran out before the choice
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(dev.marked(0, k));
  EXPECT_FALSE(dev.tapPawn(0, 0));
  // The flag of the throw is cleared with the turn; if it stayed set, it would carry over into the
  // next one.
  EXPECT_FALSE(dev.gm().diceShot);
  EXPECT_EQ(dev.pawn(0, 0).currentPosition(), -1);
}

TEST(LocalTurn, WithVibrationsOffTheTurnStartsWithTheSoundOnly) {
  Device dev(duel(MyGameMode::Classic));
  App::Scope scope(dev.app);
  // The stored value 1 means that vibrations are off. It is set before the turn is given because
  // the vibration comes at the start of the turn.
  dev.app.prefs().SetInt(StaticStrings::VibrationsKey, 1);
  dev.giveTurn(0);
  EXPECT_EQ(dev.count("Vibrations OFF"), 1);
  EXPECT_EQ(static_cast<HeadlessPlatform&>(dev.app.platform()).vibrations, 0);
  EXPECT_EQ(dev.turns->count("PlayMyTurnSound"), 1);
}

TEST(LocalTurn, CheckShotIsNotSupported) {
  Device dev(duel(MyGameMode::Classic));
  App::Scope scope(dev.app);
  dev.controller->CheckShot();
  EXPECT_EQ(dev.errorsStartingWith("CheckShot is not supported"), 1);
}

// ------------------------------------------------------------------ bots

TEST(BotTurn, ThrowsAndMovesFromThePlanAfterItsDelays) {
  // Follows two throws of the bot: a 6 that brings out pawn 0 and a 4 that walks it to entry 4.
  // The expected times come from the delays, the roll and the walk, so a delay skipped or used
  // twice shows up as a wrong interval.
  Device dev(duel(MyGameMode::Classic));
  App::Scope scope(dev.app);
  const double t0 = dev.app.time();
  dev.giveTurn(1);  // BotTurn(true): waits botDelays[1], the throw is botDiceValues[2] = 6
  EXPECT_EQ(dev.controller->botCounter, 1);
  // The whole turn adds up to 2.1 + 0.6 + 2.2 + 0.25 + 2.3 + 0.6 + 0.52 + 1.0 = 9.57 s, so 11 s
  // are enough.
  dev.run(11.0);
  const double thrown = dev.timeOf("Roll Dice bot", 0);
  EXPECT_NEAR(thrown - t0, 2.1, 1.5 * kFrame);
  EXPECT_EQ(dev.die(1).steps, 4) << "the second throw is botDiceValues[4]";
  // 6 with all pawns in base: four equal choices, the first wins after botDelays[2]; the 6 earns a throw
  // that waits botDelays[3]; the 4 then moves the only movable pawn at once.
  const double face1 = dev.timeOf("Set dice value called", 0);
  EXPECT_NEAR(face1 - thrown, kRoll, 1.5 * kFrame);
  const double arrived1 = dev.timeOf("Main in joint", 0);
  // The think time of 2.2 s plus the 0.25 s a pawn needs to leave the base.
  EXPECT_NEAR(arrived1 - face1, 2.2 + 0.25, 2.5 * kFrame);
  const double thrown2 = dev.timeOf("Roll Dice bot", 1);
  EXPECT_NEAR(thrown2 - arrived1, 2.3, 1.5 * kFrame);
  const double face2 = dev.timeOf("Set dice value called", 1);
  const double arrived2 = dev.timeOf("Main in joint", 1);
  // The walk alone, without a delay: with one movable pawn there is nothing to think about, and no
  // entry of the plan is used up.
  EXPECT_NEAR(arrived2 - face2, 4 * 0.13, 2.5 * kFrame);
  ASSERT_EQ(dev.turns->count("SendFinishTurn"), 1);
  EXPECT_NEAR(dev.turns->lastTime("SendFinishTurn") - arrived2, 1.0, 1.5 * kFrame);
  EXPECT_EQ(dev.pawn(1, 0).currentPosition(), 4);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(dev.pawn(1, k).currentPosition(), -1);
  EXPECT_EQ(dev.controller->botCounter, 3) << "the turn start, the choice and the extra throw each waited one delay";
  // A bot's turn sends nothing and marks nothing.
  EXPECT_TRUE(dev.room->raised.empty());
}

TEST(BotTurn, PawnsOfABotAreNeverMarked) {
  Device dev(duel(MyGameMode::Classic));
  App::Scope scope(dev.app);
  dev.turns->autoPass = false;
  dev.giveTurn(1);
  // Stops inside the think time of 2.2 s that follows the face, when the choice is open but not
  // yet made.
  dev.run(2.1 + kRoll + 2 * kFrame);  // the face (a 6) is shown, the bot thinks
  ASSERT_EQ(dev.count("Set dice value called"), 1);
  // Proves that there are four pawns to choose from, so the missing marks below are due to the
  // seat being a bot's and not to a throw without moves.
  EXPECT_EQ(dev.controller->botPawns.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FALSE(dev.marked(1, k));
    EXPECT_FALSE(dev.tapPawn(1, k));
  }
}

// Pawns 1 and 2 tie for the best score, and the earlier one has to move. The wait of 8 s covers
// the first delay, the roll, the think time and the three squares.
TEST(BotTurn, TheFirstOfTheBestScoresMoves) {
  DeviceSetup setup = duel(MyGameMode::Classic);
  // The first throw reads index 2 of the list, so the 3 stands in third place.
  setup.botDice = {1, 1, 3, 1};  // the first throw is a 3
  Device dev(setup);
  App::Scope scope(dev.app);
  dev.turns->autoPass = false;
  // The bot's corner-2 entries 5 -> 8 (a star: 400), 14 -> 17 twice (onto its own pawn: 700), 17 -> 20 (0).
  dev.place(1, 0, 5);
  dev.place(1, 1, 14);
  dev.place(1, 2, 14);
  dev.place(1, 3, 17);
  dev.giveTurn(1);
  dev.run(8.0);
  EXPECT_EQ(dev.pawn(1, 0).currentPosition(), 5);
  EXPECT_EQ(dev.pawn(1, 1).currentPosition(), 17);
  EXPECT_EQ(dev.pawn(1, 2).currentPosition(), 14);
  // Stays on 17: a pawn that lands on one of its own side does not send it back to base.
  EXPECT_EQ(dev.pawn(1, 3).currentPosition(), 17);
}

}  // namespace
}  // namespace td::board
