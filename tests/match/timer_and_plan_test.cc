// Turn-timer arithmetic, turn order, and the bot plan text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/bot_plan.h"
#include "match/turn_order.h"
#include "match/turn_timer_math.h"
#include "platform/engine/random.h"

namespace td::match {
namespace {

TEST(TurnTimer, TwentySecondsAt60FpsWarnsAt15AndExpiresAt20) {
  TimerCount count;
  const float dt = 1.0f / 60;
  int warnFrame = -1, expireFrame = -1;
  for (int frame = 1; frame <= 1300 && expireFrame < 0; ++frame) {
    auto t = advanceTimer(count, dt, 20);
    if (t.startWarning) {
      EXPECT_EQ(warnFrame, -1) << "warning twice";
      warnFrame = frame;
    }
    if (t.expired) expireFrame = frame;
  }
  EXPECT_NEAR(warnFrame / 60.0, 15.0, 0.02);
  EXPECT_NEAR(expireFrame / 60.0, 20.0, 0.02);
  EXPECT_EQ(count.fill, 0.0f);
  // Refilled, the display warns no more in this match, and an expired count stays expired.
  EXPECT_TRUE(advanceTimer(count, dt, 20).expired);
  count.fill = 1;
  for (int frame = 0; frame < 1300; ++frame) EXPECT_FALSE(advanceTimer(count, dt, 20).startWarning);
}

TEST(TurnTimer, ZeroTurnLengthExpiresInsteadOfDividingByZero) {
  TimerCount count;
  auto t = advanceTimer(count, 1.0f / 60, 0);
  EXPECT_TRUE(t.expired);
  EXPECT_EQ(count.fill, 0.0f);
}

TEST(TurnOrder, SkipsFinishedAndDepartedSeatsAndStopsAfterOneRound) {
  // Seats A B C D; B finished, C left.
  const std::vector<bool> active = {true, false, false, true};
  EXPECT_EQ(nextActiveSeat(0, active), 3);
  EXPECT_EQ(nextActiveSeat(3, active), 0);
  EXPECT_EQ(nextActiveSeat(1, active), 3);
  // Only the current seat plays: the search ends on it.
  EXPECT_EQ(nextActiveSeat(2, {false, false, true}), 2);
  // Nobody plays: the guard ends the search.
  EXPECT_EQ(nextActiveSeat(1, {false, false, false, false}), -1);
  EXPECT_EQ(nextActiveSeat(0, {}), -1);
  EXPECT_EQ(nextActiveSeat(7, active), 0);
}

TEST(BotPlan, GeneratedPlanHasTheRightShapeAndBounds) {
  struct Case {
    float turn, lo, hi;
  };
  for (auto c : std::vector<Case>{{20, 2, 2.5f}, {30, 3, 3.75f}, {10, 1.25f, 1.5f}}) {
    Random random(42);
    std::string text = generateBotMoves(random, c.turn);
    EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 1);
    std::string error;
    auto plan = extractBotMoves(text, &error);
    ASSERT_TRUE(plan) << error;
    ASSERT_EQ(plan->diceValues.size(), 100u);
    ASSERT_EQ(plan->delays.size(), 100u);
    for (int v : plan->diceValues) EXPECT_TRUE(v >= 1 && v <= 6);
    for (float d : plan->delays) {
      EXPECT_GE(d, c.lo);
      EXPECT_LE(d, c.hi);
    }
  }
  // The same seed gives the same plan; every face comes up.
  Random a(7), b(7);
  std::string ta = generateBotMoves(a, 20);
  EXPECT_EQ(ta, generateBotMoves(b, 20));
  auto plan = extractBotMoves(ta);
  for (int face = 1; face <= 6; ++face)
    EXPECT_NE(std::find(plan->diceValues.begin(), plan->diceValues.end(), face), plan->diceValues.end());
}

TEST(BotPlan, MalformedPlansAreRefusedWhole) {
  const std::vector<std::string> bad = {
      "", "1,2,3", "1,2;2.0", "1,2;2.0,2.0;3", "1,7;2,2", "0,1;2,2", "1,x;2,2", "1,2;2,-1", "1,2;2,1e3",
      "1,2;2,nan", "1,,2;2,2,2", ";", "1,2;2,61", "1;2..0"};
  for (auto& text : bad) {
    std::string error;
    EXPECT_FALSE(extractBotMoves(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  auto ok = extractBotMoves("6,1;2.25,1");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->diceValues, (std::vector<int>{6, 1}));
  EXPECT_EQ(ok->delays, (std::vector<float>{2.25f, 1.0f}));
}

}  // namespace
}  // namespace td::match
