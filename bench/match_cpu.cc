// CPU cost and heap of simulated matches.
//
// BM_BotMatch/<mode>: four bots followed by one spectator device on the virtual clock, the device skipping the
// frames in which nothing is due as the simulator's devices do, and the same seeds played through the rules
// alone (board::Board, the fair dice, the rule of sixes and the bot choice, nothing of the engine). Both must end alike (finishing order, turns, final board); the counters are each one's median CPU
// per match and their ratio (budget: 20 or less), and the frames a match took.
//
// BM_SimMatch/<humans>: whole simulator matches of four seats in-process (every device signing in, meeting in
// a room, playing its seat through the buttons): four bots (two spectator devices) against four human
// devices; the human match's ratio to the bot match's median (budget: 2 or less) is printed by the second.
//
// BM_DeviceHeap: the heap one simulated device with its match scene holds (budget: 8 MiB).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <vector>

#include "board/board_state.h"
#include "board/ludo_pawn_controller.h"
#include "board/rule_variant.h"
#include "core/game_manager.h"
#include "core/player_object.h"
#include "match/bot_plan.h"
#include "match/fair_dice.h"
#include "match/game_gui_controller.h"
#include "match/turn_order.h"
#include "platform/engine/app.h"
#include "scenes/game_scene.h"
#include "sim/match_sim.h"

namespace td {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kMaxIdleStep = 1.0;
constexpr int kSeeds = 60;

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// How a match ended, as both ways of playing it can tell.
struct Outcome {
  std::vector<int> order;  // player indices in finishing order
  int turns = 0;           // turns given
  std::string board;       // the final board, seat by player index
  bool operator==(const Outcome&) const = default;
};

// One device following a match of four bots, as a spectator: no room, no network, only the match.
struct BotMatch {
  BotMatch(MyGameMode mode, uint64_t seed) : app(App::Options{.seed = seed, .name = "bench"}) {
    registerGameScene();
    App::Scope scope(app);
    GameManager& gm = GameManager::Instance();
    Random planRandom(seed);
    auto plan = match::extractBotMoves(match::generateBotMoves(planRandom, 20));
    gm.mode = mode;
    gm.type = MyGameType::FourPlayer;
    gm.requiredPlayers = 4;
    gm.firstPlayerInGame = static_cast<int>(seed % 4);
    gm.botDiceValues = plan->diceValues;
    gm.botDelays = plan->delays;
    gm.opponentsIDs = {"_BOT0", "_BOT1", "_BOT2", "_BOT3"};
    gm.opponentsNames = {"Guest1", "Guest2", "Guest3", "Guest4"};
    gm.opponentsAvatars = std::vector<Picture>(4);
    app.scenes().LoadScene(kGameSceneName);
    app.tick(kFrame);
    gui = findGameGui(app);
    gui->spectator = true;
    gui->onTurnGiven = [this] { ++turns; };
  }
  // Plays to the end, skipping idle frames or not; returns the frames run.
  int64_t play(bool skipIdle) {
    int64_t frames = 0;
    while (!gui->FinishWindowActive() && app.time() < 4 * 3600) {
      app.tick(skipIdle ? app.nextFrameStep(kFrame, kMaxIdleStep) : kFrame);
      ++frames;
    }
    return frames;
  }
  // The board corner of every seat, by player index.
  std::vector<int> corners() {
    App::Scope scope(app);
    std::vector<int> out;
    for (auto& seat : GameManager::Instance().playerObjects)
      out.push_back(seat->pawns.front()->GetComponent<LudoPawnController>()->corner);
    return out;
  }
  Outcome outcome() {
    Outcome o;
    for (auto& seat : gui->playersFinished) o.order.push_back(gui->GetPlayerPosition(seat->id));
    o.turns = turns;
    o.board = gameBoardText(app);
    return o;
  }
  App app;
  GameGUIController* gui = nullptr;
  int turns = 0;
};

// The same match through the rules alone: the seat on turn throws its next fair-dice value (a bot's throws
// follow from the plan's salt and the throws before), the rule of sixes applies, the bot choice picks the
// pawn, the move is played, and a capture, a six or a pawn home gives another throw. The plan's think times
// only time the scene's match, so they play no part here. A finished seat leaves the turn order and hands
// the turn on while two or more still play; the match ends when one seat is left.
Outcome playRules(MyGameMode mode, uint64_t seed, const std::vector<int>& corners) {
  Random planRandom(seed);
  const auto plan = match::extractBotMoves(match::generateBotMoves(planRandom, 20));
  board::Board b(mode, corners);
  const int seats = static_cast<int>(corners.size());
  match::FairDice dice;
  dice.begin(std::vector<bool>(seats, false), match::botPlanSalt(*plan));
  std::vector<bool> active(seats, true);
  Outcome o;
  int seat = static_cast<int>(seed % 4), sixes = 0, stillPlaying = seats;
  bool firstThrow = true;
  o.turns = 1;
  while (stillPlaying > 1) {
    if (firstThrow) sixes = 0;
    const int value = dice.botThrow(seat).value;
    const board::ThrowRule rule = board::applySixRule(sixes, value);
    sixes = rule.sixesInRow;
    bool again = rule.extraThrow;
    bool finishedSeat = false;
    if (!rule.forfeit) {
      const board::PawnChoice choice = board::choosePawn(b, seat, value);
      if (choice.kind != board::PawnChoice::Kind::None) {
        const board::Arrival a = *b.play({seat, choice.pawn}, value);
        again = again || !a.captured.empty();
        if (a.finished > 0) {
          finishedSeat = a.seatFinished;
          again = true;
        }
      } else {
        again = false;
      }
    } else {
      again = false;
    }
    if (finishedSeat) {
      active[seat] = false;
      --stillPlaying;
      o.order.push_back(seat);
    } else if (again) {
      firstThrow = false;
      continue;
    }
    // The turn passes, also right after a seat finished, unless only one seat is left to play.
    if (stillPlaying <= 1) break;
    seat = match::nextActiveSeat(seat, active);
    firstThrow = true;
    ++o.turns;
  }
  for (int s = 0; s < seats; ++s)
    if (active[s]) o.order.push_back(s);
  o.board = b.snapshot().text();
  return o;
}

void BM_BotMatch(benchmark::State& state) {
  const MyGameMode mode = static_cast<MyGameMode>(state.range(0));
  std::vector<double> sceneMs, rulesMs;
  int64_t frames = 0;
  for (auto _ : state) {
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
      auto match = std::make_unique<BotMatch>(mode, seed);
      double t0 = threadCpuMs();
      frames += match->play(true);
      sceneMs.push_back(threadCpuMs() - t0);
      const Outcome scene = match->outcome();
      const std::vector<int> corners = match->corners();
      match.reset();
      t0 = threadCpuMs();
      const Outcome rules = playRules(mode, seed, corners);
      rulesMs.push_back(threadCpuMs() - t0);
      if (!(scene == rules)) {
        state.SkipWithError(("seed " + std::to_string(seed) + ": the scene's match and the rules' differ").c_str());
        return;
      }
    }
  }
  const double scene = median(sceneMs), rules = median(rulesMs);
  state.counters["scene_ms"] = scene;
  state.counters["rules_ms"] = rules;
  state.counters["ratio"] = rules > 0 ? scene / rules : 0;
  state.counters["frames_per_match"] = static_cast<double>(frames) / std::max<size_t>(1, sceneMs.size());
  state.SetLabel(std::string(board::findVariant(mode)->name));
}
BENCHMARK(BM_BotMatch)->DenseRange(0, board::kRuleVariantCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The medians of the simulator matches, by humans: the second run compares with the first.
double gBotSimMedian = 0;

void BM_SimMatch(benchmark::State& state) {
  const int humans = static_cast<int>(state.range(0));
  sim::SimServices services;
  std::vector<double> ms;
  for (auto _ : state) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      sim::MatchSetup setup;
      setup.mode = MyGameMode::Classic;
      setup.seats = 4;
      setup.humans = humans;
      setup.seed = seed;
      const double t0 = threadCpuMs();
      const sim::MatchOutcome o = sim::runMatch(services, setup);
      ms.push_back(threadCpuMs() - t0);
      if (!o.finished || o.diverged) {
        state.SkipWithError(sim::describeMatch(static_cast<int>(seed), setup, o).c_str());
        return;
      }
    }
  }
  const double m = median(ms);
  state.counters["match_ms"] = m;
  if (humans == 0) gBotSimMedian = m;
  else if (gBotSimMedian > 0) state.counters["ratio_to_bots"] = m / gBotSimMedian;
  state.SetLabel(humans == 0 ? "four bots, two spectator devices" : "four human devices");
}
BENCHMARK(BM_SimMatch)->Arg(0)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DeviceHeap(benchmark::State& state) {
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto match = std::make_unique<BotMatch>(MyGameMode::Classic, 7);
    // Half way through a match: pawns on the board, routines and tweens running.
    for (int i = 0; i < 60 * 300; ++i) match->app.tick(kFrame);
    const size_t during = mallinfo2().uordblks;
    state.counters["device_heap_MiB"] = static_cast<double>(during - before) / (1024.0 * 1024.0);
    match.reset();
  }
}
BENCHMARK(BM_DeviceHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
