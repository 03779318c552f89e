// Fair dice across whole matches: a device that forges its throws is refused by every honest device and its
// seat leaves, with and without network delay, while the honest devices finish in lockstep; and the dice
// check of a log confirms every throw of finished matches and flags one altered value or face count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "match/dice_log_check.h"
#include "sim/match_sim.h"
#include "sim/sim_run.h"

namespace td::sim {
namespace {

TEST(FairDiceMatches, AForgerIsRefusedEverywhereAndTheHonestDevicesFinish) {
  struct Case {
    const char* what;
    double latency, jitter;
    int seats, humans;
    uint64_t seed;
  };
  const std::vector<Case> cases = {
      {"two humans, no delay", 0, 0, 2, 2, 3},
      {"three humans and a bot, 150 ms latency, 100 ms jitter", 0.15, 0.1, 4, 3, 4},
      {"two humans and a bot, 150 ms latency, 100 ms jitter", 0.15, 0.1, 3, 2, 9},
  };
  SimServices services;
  for (const Case& c : cases) {
    MatchSetup setup;
    setup.mode = MyGameMode::Quick;
    setup.seats = c.seats;
    setup.humans = c.humans;
    setup.seed = c.seed;
    setup.latencySeconds = c.latency;
    setup.jitterSeconds = c.jitter;
    setup.forger = true;
    const MatchOutcome o = runMatch(services, setup);
    const std::string line = describeMatch(1, setup, o);
    EXPECT_TRUE(o.finished) << c.what << ": " << line;
    EXPECT_FALSE(o.diverged) << c.what << ": " << line;
    EXPECT_GT(o.forgedThrows, 0) << c.what << ": " << line;
    EXPECT_EQ(o.acceptedForged, 0) << c.what << ": " << line;
    EXPECT_TRUE(o.forgerLeft) << c.what << ": " << line;
  }
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

match::DiceLogReport check(const std::string& text) {
  std::istringstream in(text);
  return match::checkDiceLog(in);
}

TEST(FairDiceMatches, TheDiceCheckConfirmsALogAndFlagsOneAlteredValue) {
  const auto path = std::filesystem::temp_directory_path() / ("tumbledash-dice-" + std::to_string(::getpid()) + ".log");
  std::filesystem::remove(path);
  RunOptions options;
  options.matches = 3;
  options.seed = 12;
  options.seats = 3;
  options.humans = 2;
  options.diceLog = path.string();
  const RunSummary sum = runAll(options, nullptr);
  ASSERT_EQ(sum.finished, 3) << sum.line();
  const std::string log = readAll(path);
  std::filesystem::remove(path);

  const match::DiceLogReport good = check(log);
  EXPECT_TRUE(good.ok) << good.problem;
  EXPECT_EQ(good.matches, 3);
  EXPECT_GT(good.throws, 30);

  // One throw's value changed: the first throw line of a human seat and the first of a bot.
  for (const std::string kind : {"reveal bot", "reveal "}) {
    std::string altered = log;
    size_t at = altered.find("Dice throw ");
    while (at != std::string::npos) {
      const size_t end = altered.find('\n', at);
      const std::string line = altered.substr(at, end - at);
      const bool bot = line.find("reveal bot") != std::string::npos;
      if (bot == (kind == std::string("reveal bot"))) break;
      at = altered.find("Dice throw ", end);
    }
    ASSERT_NE(at, std::string::npos) << kind;
    const size_t value = altered.find(" value ", at) + 7;
    altered[value] = altered[value] == '6' ? '1' : static_cast<char>(altered[value] + 1);
    const match::DiceLogReport bad = check(altered);
    EXPECT_FALSE(bad.ok) << kind;
    EXPECT_NE(bad.problem.find("where the dice give"), std::string::npos) << bad.problem;
  }
  // A face count changed at the end of a match.
  std::string altered = log;
  const size_t faces = altered.find("Dice faces of seat 0: ");
  ASSERT_NE(faces, std::string::npos);
  const size_t digit = faces + std::string("Dice faces of seat 0: ").size();
  altered[digit] = altered[digit] == '9' ? '0' : static_cast<char>(altered[digit] + 1);
  EXPECT_FALSE(check(altered).ok);
  // Nothing to check is no success.
  EXPECT_FALSE(check("Roll Dice\n").ok);
}

TEST(FairDiceMatches, CheatOptionGivesEveryMatchAForgerAndAnHonestHuman) {
  std::string error;
  auto o = parseRunOptions({"--cheat", "--matches", "30"}, &error);
  ASSERT_TRUE(o) << error;
  for (int i = 0; i < 30; ++i) {
    const MatchSetup s = matchSetup(*o, i);
    EXPECT_TRUE(s.forger);
    EXPECT_GE(s.humans, 2);
    EXPECT_LE(s.humans, s.seats);
  }
}

}  // namespace
}  // namespace td::sim
