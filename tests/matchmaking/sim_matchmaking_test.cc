// The matchmaking simulator end to end, with the real session manager, menu and match: devices sign in,
// meet through the menu at a public table or in a private room, and play the match to its end, every device
// agreeing turn by turn.
#include <gtest/gtest.h>

#include "sim/sim_matchmaking.h"

namespace td::sim {
namespace {

TEST(MatchmakingSim, OneToFourDevicesFromTheMenuToAFinishedMatch) {
  struct Case {
    int devices;
    SimTable table;
    int seats, bots;
    double latency;
  };
  const Case cases[] = {
      {1, SimTable::FourSeats, 4, 3, 0},     {1, SimTable::TwoSeats, 2, 1, 0},  {2, SimTable::TwoSeats, 2, 0, 0.05},
      {2, SimTable::Private, 2, 0, 0},       {3, SimTable::FourSeats, 4, 1, 0.05}, {4, SimTable::Private, 4, 0, 0.03},
  };
  for (const Case& c : cases) {
    MatchmakingSetup s;
    s.devices = c.devices;
    s.table = c.table;
    s.mode = MyGameMode::Quick;  // the shortest matches
    s.seed = 3;
    s.latencySeconds = c.latency;
    s.jitterSeconds = c.latency;
    const MatchmakingOutcome o = runMatchmakingMatch(s);
    const std::string what = std::to_string(c.devices) + " devices, table " + std::to_string(static_cast<int>(c.table));
    EXPECT_TRUE(o.finished) << what << ": " << o.problem;
    EXPECT_FALSE(o.diverged) << what << ": " << o.problem;
    EXPECT_FALSE(o.hung) << what << ": " << o.problem;
    EXPECT_EQ(o.seats, c.seats) << what;
    EXPECT_EQ(o.bots, c.bots) << what;
    EXPECT_GT(o.turns, 0) << what;
  }
}

TEST(MatchmakingSim, CommandLine) {
  std::string error;
  auto o = parseMatchmakingOptions({"--devices", "3", "--table", "private", "--mode", "master", "--matches", "4",
                                    "--latency-ms", "20.5"},
                                   &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->devices, 3);
  EXPECT_EQ(o->tables, (std::vector<SimTable>{SimTable::Private}));
  EXPECT_EQ(o->modes, (std::vector<MyGameMode>{MyGameMode::Master}));
  EXPECT_EQ(o->matches, 4);
  EXPECT_DOUBLE_EQ(o->latencyMs, 20.5);
  for (auto bad : std::vector<std::vector<std::string>>{
           {"--devices", "5"}, {"--devices", "0"}, {"--table", "six"}, {"--mode"}, {"--stake", "8"}, {"--bogus", "1"}}) {
    EXPECT_FALSE(parseMatchmakingOptions(bad, &error)) << bad[0];
    EXPECT_FALSE(error.empty());
  }
  // Tables first, then modes, then the next seed once every table of every variant had its match.
  const MatchmakingOptions all;
  EXPECT_EQ(matchmakingSetup(all, 0).table, SimTable::TwoSeats);
  EXPECT_EQ(matchmakingSetup(all, 2).table, SimTable::Private);
  EXPECT_EQ(matchmakingSetup(all, 3).mode, MyGameMode::Master);
  const int perSeed = static_cast<int>(all.tables.size()) * board::kRuleVariantCount;
  EXPECT_EQ(matchmakingSetup(all, perSeed - 1).seed, 1u);
  EXPECT_EQ(matchmakingSetup(all, perSeed).seed, 2u);
  EXPECT_FALSE(playable(1, SimTable::Private));
  EXPECT_FALSE(playable(3, SimTable::TwoSeats));
  EXPECT_TRUE(playable(4, SimTable::FourSeats));
}

}  // namespace
}  // namespace td::sim
