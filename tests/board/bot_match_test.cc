// Matches of bots on the scene board, on the virtual clock: the same plan and seed give the same throws,
// choices and boards every run, and two devices playing the same bots in lockstep agree at every hand-over.
#include <gtest/gtest.h>

#include "board_device.h"
#include "match/bot_plan.h"

namespace td::board {
namespace {

using testing::Device;
using testing::DeviceSetup;

DeviceSetup botTable(MyGameMode mode, uint64_t planSeed, std::string name) {
  Random planRandom(planSeed);
  const auto plan = match::extractBotMoves(match::generateBotMoves(planRandom, 20));
  EXPECT_TRUE(plan.has_value());
  DeviceSetup s;
  s.name = std::move(name);
  s.mode = mode;
  s.ids = {"_BOT0", "_BOT1", "_BOT2", "_BOT3"};  // a device that only watches: every seat is a bot
  s.myIndex = 0;
  s.room = false;
  s.botDice = plan->diceValues;
  s.botDelays = plan->delays;
  s.seed = 77;
  return s;
}

struct Record {
  std::vector<std::string> boards;  // at every hand-over
  std::vector<std::string> throwsAndMoves;
  int botCounter = 0;
  bool over = false;
};

// Plays `seconds` of the match on one device, or until it is over.
Record play(Device& dev, double seconds) {
  Record r;
  dev.giveTurn(0);
  for (double t = 0; t < seconds && !dev.turns->over; t += 1.0) dev.run(1.0);
  App::Scope scope(dev.app);
  r.boards = dev.turns->boardAtHandOver;
  for (const auto& line : dev.lines)
    if (line.text.rfind("Roll Dice bot", 0) == 0 || line.text == "Main in joint" || line.text == "AAA" ||
        line.text == "BBB" || line.text == "Joint" || line.text.rfind("Current position", 0) == 0)
      r.throwsAndMoves.push_back(line.text + "@" + std::to_string(line.time));
  r.botCounter = dev.controller->botCounter;
  r.over = dev.turns->over;
  std::string why;
  EXPECT_TRUE(dev.board().is_ok(&why)) << why;
  EXPECT_EQ(dev.errorsStartingWith(""), 0);
  return r;
}

class BotMatch : public ::testing::TestWithParam<MyGameMode> {};

TEST_P(BotMatch, SamePlanAndSeedGiveTheSameMatchEveryRun) {
  const MyGameMode mode = GetParam();
  const double seconds = 4000;  // virtual; every match here ends well before
  Device first(botTable(mode, 4242, "first"));
  const Record a = play(first, seconds);
  Device second(botTable(mode, 4242, "second"));
  const Record b = play(second, seconds);
  ASSERT_TRUE(a.over) << "the match of bots ended: " << (a.boards.empty() ? "" : a.boards.back());
  EXPECT_EQ(a.boards, b.boards);
  EXPECT_EQ(a.throwsAndMoves, b.throwsAndMoves);
  EXPECT_EQ(a.botCounter, b.botCounter);
  EXPECT_EQ(a.over, b.over);
  // Another plan gives another match.
  Device third(botTable(mode, 99, "third"));
  const Record c = play(third, 200);
  EXPECT_NE(std::vector<std::string>(a.boards.begin(), a.boards.begin() + std::min(a.boards.size(), c.boards.size())),
            c.boards);
}

TEST_P(BotMatch, TwoDevicesInLockstepAgreeAtEveryHandOver) {
  const MyGameMode mode = GetParam();
  Device one(botTable(mode, 7, "one"));
  Device two(botTable(mode, 7, "two"));
  one.giveTurn(0);
  two.giveTurn(0);
  for (int t = 0; t < 4000 && !(one.turns->over && two.turns->over); t += 10) testing::runAll({&one, &two}, 10);
  ASSERT_TRUE(one.turns->over && two.turns->over);
  ASSERT_EQ(one.turns->boardAtHandOver.size(), two.turns->boardAtHandOver.size());
  for (size_t i = 0; i < one.turns->boardAtHandOver.size(); ++i)
    ASSERT_EQ(one.turns->boardAtHandOver[i], two.turns->boardAtHandOver[i]) << "hand-over " << i;
  // The seats finished as the mode says: three of the four, with every pawn home or (Quick) one.
  const std::string& last = one.turns->boardAtHandOver.back();
  int finishedSeats = 0;
  App::Scope scope(one.app);
  for (int seat = 0; seat < 4; ++seat)
    finishedSeats += one.board().finishedPawns(one.id(seat, 0).side) >= one.board().variant().pawnsToFinish;
  EXPECT_EQ(finishedSeats, 3) << last;
}

INSTANTIATE_TEST_SUITE_P(Modes, BotMatch,
                         ::testing::ValuesIn(allModes()));

}  // namespace
}  // namespace td::board
