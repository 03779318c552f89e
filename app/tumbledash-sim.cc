// tumbledash-sim: runs whole matches on several simulated devices in one process over the in-process
// services, or with --server URL over the network against a running tumbledash-server; compares every
// device's board, turn and finishing order after every frame, and prints one line per match and the
// summary. Exits non-zero when a match diverged or hung. Options: see sim/sim_run.h.
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/dice_check.h"
#include "sim/mode_option.h"
#include "sim/sim_run.h"
#include "sim/sim_matchmaking.h"
#include "platform/engine/data_dir.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --data DIR: where the simulated devices' service stores are made (each run makes fresh folders in it and
  // removes them); the simulator makes them in the temporary folder, so DIR becomes that folder.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--data") {
      std::string error;
      if (!td::ensureDataDir(args[i + 1], &error)) {
        std::fprintf(stderr, "tumbledash-sim: %s\n", error.c_str());
        return 1;
      }
      setenv("TMPDIR", args[i + 1].c_str(), 1);
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::printf(
        "usage: tumbledash-sim [--data DIR] [--mode %s] [--seats 2..4|mix] [--humans H|mix]\n"
        "                      [--seed S] [--matches K] [--latency-ms X] [--jitter-ms Y] [--frame-ms A..B]\n"
        "                      [--server URL [--server-ca FILE] [--insecure]] [--cheat] [--drops] [--dice-log FILE]\n"
        "       tumbledash-sim --check-dice LOG\n"
        "       tumbledash-sim --matchmaking [--devices 1..4] [--table two|four|private|offline|all]\n"
        "                      [--mode M] [--stake 0..7] [--seed S] [--matches K] [--latency-ms X] [--jitter-ms Y]\n"
        "  --server URL       the devices play over the network against tumbledash-server at ws://HOST:PORT or\n"
        "                     wss://HOST:PORT instead of the in-process services (the match simulator only)\n"
        "  --server-ca FILE   trust this CA bundle for wss://; --insecure: allow plain ws:// to another host\n"
        "  --latency-ms, --jitter-ms   simulated delays of the in-process services only (refused with --server)\n"
        "  --frame-ms A..B    each device draws every frame's step from A..B milliseconds (A alone: fixed)\n",
        td::sim::modeOptionChoices().c_str());
    return 0;
  }
  // The dice check of a log: see sim/dice_check.h.
  if (args.size() == 2 && args[0] == "--check-dice")
    return td::sim::checkDiceMain(args[1], [](const std::string& line) { std::printf("%s\n", line.c_str()); });
  // From the menu through matchmaking to a finished match: see sim/sim_matchmaking.h.
  if (!args.empty() && args[0] == "--matchmaking")
    return td::sim::matchmakingMain({args.begin() + 1, args.end()}, [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
  std::string error;
  auto options = td::sim::parseRunOptions(args, &error);
  if (!options) {
    std::fprintf(stderr, "tumbledash-sim: %s\n", error.c_str());
    return 2;
  }
  auto summary = td::sim::runAll(*options, [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  if (options->measureDice) std::printf("%s\n", summary.diceLine().c_str());
  std::printf("%s\n", summary.line().c_str());
  return summary.diverged == 0 && summary.hung == 0 ? 0 : 1;
}
