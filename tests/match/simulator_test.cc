// Whole matches on several devices: every device must agree on every turn, and every match must end. A
// bounded sample of the simulator's run (the full 300-match runs are the simulator's own job), with and
// without network delay.
#include <gtest/gtest.h>

#include <optional>

#include "board/rule_variant.h"
#include "sim/match_sim.h"
#include "sim/mode_option.h"
#include "sim/sim_matchmaking.h"
#include "sim/sim_run.h"

namespace td::sim {
namespace {

struct Sample {
  const char* what;
  double latencyMs, jitterMs;
  uint64_t seed;
  int matches;
  std::optional<FrameRange> frames;  // none: 60 frames per second
};

TEST(Simulator, MatchesEndAndDevicesAgree) {
  const std::vector<Sample> samples = {
      {"no delay", 0, 0, 1, 18},
      {"150 ms latency, 100 ms jitter", 150, 100, 41, 18},
      {"frames of 8 to 50 ms, 150 ms latency, 100 ms jitter", 150, 100, 77, 18, FrameRange{0.008, 0.050}}};
  for (auto& s : samples) {
    RunOptions options;
    options.seed = s.seed;
    options.matches = s.matches;
    options.latencyMs = s.latencyMs;
    options.jitterMs = s.jitterMs;
    options.frameSteps = s.frames;
    std::vector<std::string> lines;
    RunSummary sum = runAll(options, [&](const std::string& line) { lines.push_back(line); });
    std::string all;
    for (auto& l : lines) all += l + "\n";
    EXPECT_EQ(sum.matches, s.matches) << s.what;
    EXPECT_EQ(sum.diverged, 0) << s.what << "\n" << all;
    EXPECT_EQ(sum.hung, 0) << s.what << "\n" << all;
    EXPECT_EQ(sum.finished, s.matches) << s.what << "\n" << all;
  }
}

TEST(Simulator, HumansPlayThroughTheButtonsAndLetTimersRunOut) {
  // Two humans and two bots, four seats, with a human who often lets the timer run out.
  SimServices services;
  MatchSetup setup;
  setup.mode = MyGameMode::Quick;
  setup.seats = 4;
  setup.humans = 2;
  setup.seed = 5;
  setup.idleChance = 0.25f;
  setup.latencySeconds = 0.15;
  setup.jitterSeconds = 0.1;
  MatchOutcome o = runMatch(services, setup);
  EXPECT_TRUE(o.finished) << describeMatch(1, setup, o);
  EXPECT_FALSE(o.diverged) << o.divergence;
  EXPECT_EQ(o.finishingOrder.size(), 4u);
}

// One device near 120 frames per second and one near 20, each step jittering: what every device decides
// depends on the order of events, never on its frame rate.
TEST(Simulator, DevicesAtTwentyAndAHundredTwentyFramesPerSecondStayInLockstep) {
  SimServices services;
  int matches = 0;
  for (MyGameMode mode : board::allModes())
    for (int humans : {2, 3}) {
      MatchSetup setup;
      setup.mode = mode;
      setup.seats = 4;
      setup.humans = humans;
      setup.seed = 11 + static_cast<uint64_t>(humans);
      setup.latencySeconds = 0.15;
      setup.jitterSeconds = 0.1;
      setup.frameSteps = {FrameRange{0.0075, 0.0092}, FrameRange{0.045, 0.055}};
      MatchOutcome o = runMatch(services, setup);
      EXPECT_TRUE(o.finished) << describeMatch(++matches, setup, o);
      EXPECT_FALSE(o.diverged) << o.divergence;
    }
}

// Skipping the frames in which nothing is due changes nothing a device decides: a match of bots (whose
// every throw and choice comes from the plan) gives the same turns and order as running every frame, at
// a fraction of the frames.
TEST(Simulator, SkippingIdleFramesGivesTheSameMatch) {
  SimServices services;
  for (MyGameMode mode : board::allModes()) {
    MatchSetup setup;
    setup.mode = mode;
    setup.seats = 4;
    setup.humans = 0;
    setup.seed = 3;
    setup.skipIdleFrames = false;
    const MatchOutcome every = runMatch(services, setup);
    setup.skipIdleFrames = true;
    const MatchOutcome skipping = runMatch(services, setup);
    ASSERT_TRUE(every.finished && skipping.finished) << describeMatch(1, setup, every) << "\n"
                                                     << describeMatch(2, setup, skipping);
    EXPECT_EQ(skipping.turns, every.turns);
    EXPECT_EQ(skipping.finishingOrder, every.finishingOrder);
    EXPECT_EQ(skipping.turnRecords, every.turnRecords);
  }
}

// A seed replays its match in a new run: the in-process accounts get the same player ids, and the seats,
// which every device sorts by id, come out alike.
TEST(Simulator, ASeedReplaysItsHumanMatchInANewRun) {
  MatchSetup setup;
  setup.mode = MyGameMode::Quick;
  setup.seats = 4;
  setup.humans = 4;
  setup.seed = 9;
  std::vector<MatchOutcome> runs;
  for (int run = 0; run < 2; ++run) {
    SimServices services;  // a new store each time
    runs.push_back(runMatch(services, setup));
    ASSERT_TRUE(runs.back().finished) << describeMatch(run + 1, setup, runs.back());
  }
  EXPECT_EQ(runs[0].finishingOrder, runs[1].finishingOrder);
  EXPECT_EQ(runs[0].turnRecords, runs[1].turnRecords);
}

TEST(Simulator, OptionsAreCheckedAndMixSeatsAndHumans) {
  std::string error;
  EXPECT_FALSE(parseRunOptions({"--seats", "5"}, &error));
  EXPECT_FALSE(parseRunOptions({"--mode", "chess"}, &error));
  EXPECT_FALSE(parseRunOptions({"--matches"}, &error));
  EXPECT_FALSE(parseRunOptions({"--seats", "2", "--humans", "3"}, &error));
  for (const char* bad : {"0..5", "10..5", "8..", "..50", "fast", "8..5000"})
    EXPECT_FALSE(parseRunOptions({"--frame-ms", bad}, &error)) << bad;
  auto frames = parseRunOptions({"--frame-ms", "8..50"}, &error);
  ASSERT_TRUE(frames && frames->frameSteps) << error;
  EXPECT_DOUBLE_EQ(matchSetup(*frames, 4).frameSteps.at(0).minSeconds, 0.008);
  EXPECT_DOUBLE_EQ(matchSetup(*frames, 4).frameSteps.at(0).maxSeconds, 0.050);
  auto fixed = parseRunOptions({"--frame-ms", "20"}, &error);
  ASSERT_TRUE(fixed && fixed->frameSteps) << error;
  EXPECT_DOUBLE_EQ(fixed->frameSteps->maxSeconds, 0.020);
  auto o = parseRunOptions({"--matches", "300", "--latency-ms", "150", "--jitter-ms", "100"}, &error);
  ASSERT_TRUE(o) << error;
  std::set<std::pair<int, int>> seen;
  std::set<int> modes;
  for (int i = 0; i < 300; ++i) {
    auto s = matchSetup(*o, i);
    EXPECT_GE(s.humans, 0);
    EXPECT_LE(s.humans, s.seats);
    seen.insert({s.seats, s.humans});
    modes.insert(static_cast<int>(s.mode));
    EXPECT_DOUBLE_EQ(s.latencySeconds, 0.15);
  }
  EXPECT_EQ(modes.size(), static_cast<size_t>(board::kRuleVariantCount));  // every variant
  EXPECT_EQ(seen.size(), 3u + 4u + 5u);  // every (seats, humans) pair
}

// --server picks the network; the simulated delays and the certificate options belong to one side each.
TEST(Simulator, ServerOptionIsCheckedAndExcludesSimulatedDelays) {
  std::string error;
  auto o = parseRunOptions({"--server", "ws://127.0.0.1:7350", "--matches", "3"}, &error);
  ASSERT_TRUE(o) << error;
  ASSERT_TRUE(o->server);
  EXPECT_EQ(o->server->url, "ws://127.0.0.1:7350");
  EXPECT_FALSE(o->server->allowInsecure);
  EXPECT_FALSE(parseRunOptions({}, &error)->server);
  error.clear();
  EXPECT_FALSE(parseRunOptions({"--server", "ws://127.0.0.1:7350", "--latency-ms", "150"}, &error));
  EXPECT_NE(error.find("--latency-ms"), std::string::npos) << error;
  EXPECT_FALSE(parseRunOptions({"--jitter-ms", "20", "--server", "ws://127.0.0.1:7350"}, &error));
  EXPECT_FALSE(parseRunOptions({"--server", "http://127.0.0.1:7350"}, &error));
  // Plain ws:// to another host only with --insecure, as in the game.
  EXPECT_FALSE(parseRunOptions({"--server", "ws://example.org:7350"}, &error));
  auto insecure = parseRunOptions({"--server", "ws://example.org:7350", "--insecure"}, &error);
  ASSERT_TRUE(insecure) << error;
  EXPECT_TRUE(insecure->server->allowInsecure);
  EXPECT_FALSE(parseRunOptions({"--insecure"}, &error));
  EXPECT_FALSE(parseRunOptions({"--server-ca", "ca.pem"}, &error));
}

// Both simulators take --mode from the variant table: every variant by its command-line name, "all" for every
// one in table order, and a clear refusal naming the choices for anything else.
TEST(Simulator, ModeOptionOfEveryVariant) {
  std::string error;
  for (const board::RuleVariantRow& row : board::kRuleVariants) {
    const std::string name(row.commandLine);
    const std::vector<MyGameMode> one{row.mode};
    auto run = parseRunOptions({"--mode", name}, &error);
    ASSERT_TRUE(run) << name << ": " << error;
    EXPECT_EQ(run->modes, one) << name;
    auto mm = parseMatchmakingOptions({"--mode", name}, &error);
    ASSERT_TRUE(mm) << name << ": " << error;
    EXPECT_EQ(mm->modes, one) << name;
    EXPECT_EQ(modeName(row.mode), row.commandLine);
    EXPECT_NE(modeOptionChoices().find(name + "|"), std::string::npos) << name;
    EXPECT_NE(modeOptionError().find(name), std::string::npos) << name;
  }
  EXPECT_EQ(parseRunOptions({"--mode", "all"}, &error)->modes, board::allModes());
  EXPECT_EQ(parseMatchmakingOptions({"--mode", "all"}, &error)->modes, board::allModes());
  EXPECT_EQ(RunOptions{}.modes, board::allModes());
  EXPECT_EQ(MatchmakingOptions{}.modes, board::allModes());
  for (const char* bad : {"chess", "", "Classic-ish"}) {
    error.clear();
    EXPECT_FALSE(parseRunOptions({"--mode", bad}, &error)) << bad;
    EXPECT_EQ(error, modeOptionError()) << bad;
    error.clear();
    EXPECT_FALSE(parseMatchmakingOptions({"--mode", bad}, &error)) << bad;
    EXPECT_EQ(error, modeOptionError()) << bad;
  }
  EXPECT_EQ(modeName(static_cast<MyGameMode>(board::kRuleVariantCount)), "?");
}

}  // namespace
}  // namespace td::sim
