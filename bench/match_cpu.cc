// CPU cost and heap of simulated matches: one four-bot Classic match followed by one spectator device on the
// virtual clock at 60 frames per second (the budget is under 50 ms per match, median over 100 seeds, on one
// core), and the heap one simulated device with its match scene holds (budget: 8 MiB).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <vector>

#include "core/game_manager.h"
#include "match/bot_plan.h"
#include "match/game_gui_controller.h"
#include "platform/engine/app.h"
#include "scenes/game_scene.h"

namespace td {
namespace {

constexpr double kFrame = 1.0 / 60;

// One device following a match of four bots, as a spectator: no room, no network, only the match.
struct BotMatch {
  explicit BotMatch(uint64_t seed) : app(App::Options{.seed = seed, .name = "bench"}) {
    registerGameScene();
    App::Scope scope(app);
    GameManager& gm = GameManager::Instance();
    Random planRandom(seed);
    auto plan = match::extractBotMoves(match::generateBotMoves(planRandom, 20));
    gm.mode = MyGameMode::Classic;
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
  }
  // Plays to the end; returns the frames run.
  int64_t play() {
    int64_t frames = 0;
    while (!gui->FinishWindowActive() && frames < 60LL * 4 * 3600) {
      app.tick(kFrame);
      ++frames;
    }
    return frames;
  }
  App app;
  GameGUIController* gui = nullptr;
};

void BM_FourBotClassicMatch(benchmark::State& state) {
  std::vector<double> perMatchMs;
  uint64_t seed = 1;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto match = std::make_unique<BotMatch>(seed++);
    state.ResumeTiming();
    const auto start = std::clock();
    frames += match->play();
    perMatchMs.push_back(1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    state.PauseTiming();
    match.reset();
    state.ResumeTiming();
  }
  std::sort(perMatchMs.begin(), perMatchMs.end());
  state.counters["median_cpu_ms"] = perMatchMs.empty() ? 0 : perMatchMs[perMatchMs.size() / 2];
  state.counters["frames_per_match"] = static_cast<double>(frames) / std::max<size_t>(1, perMatchMs.size());
}
BENCHMARK(BM_FourBotClassicMatch)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_DeviceHeap(benchmark::State& state) {
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto match = std::make_unique<BotMatch>(7);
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
