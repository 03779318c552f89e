// Coming back after a lost connection, across whole matches: human devices drop at random moments under
// 150 +- 100 ms latency; those back within the grace finish in their own seat, the others' seats leave, and
// every device still in the match agrees on every turn and the end. A bounded sample of --drops (the
// 300-match run is the simulator's own job).
#include <gtest/gtest.h>

#include "sim/match_sim.h"

namespace td::sim {
namespace {

TEST(RejoinMatches, DevicesThatDropComeBackToTheirSeatOrLeaveAfterTheGrace) {
  SimServices services;
  int drops = 0, back = 0, lost = 0;
  std::string lines;
  for (uint64_t seed : {6u, 9u, 15u}) {
    MatchSetup setup;
    setup.mode = MyGameMode::Quick;
    setup.seats = 3;
    setup.humans = 3;
    setup.seed = seed;
    setup.latencySeconds = 0.15;
    setup.jitterSeconds = 0.1;
    setup.drops = true;
    const MatchOutcome o = runMatch(services, setup);
    const std::string line = describeMatch(static_cast<int>(seed), setup, o);
    lines += line + "\n";
    EXPECT_TRUE(o.finished) << line;
    EXPECT_FALSE(o.diverged) << line;
    EXPECT_FALSE(o.hung) << line;
    drops += o.drops;
    back += o.rejoined;
    lost += o.seatsLost;
  }
  EXPECT_EQ(drops, back + lost) << lines;
  EXPECT_GT(back, 0) << lines;
  EXPECT_GT(lost, 0) << lines;
}

}  // namespace
}  // namespace td::sim
