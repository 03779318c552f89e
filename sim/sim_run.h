// A run of the simulator: the options of the command line, the matches they stand for, and the summary.
//   --mode NAME|all                   a rule variant's command-line name (sim/mode_option.h);
//                                     all: the matches cycle through every variant       [all]
//   --seats 2..4 | mix                (mix: 2, 3 or 4 by the match's seed)              [mix]
//   --humans 0..seats | mix           (mix: 0 up to the seats, by the match's seed)     [mix]
//   --seed S          first seed; match i uses seed S + i / (number of modes)           [1]
//   --matches K                                                                          [1]
//   --latency-ms X, --jitter-ms Y     of the in-process services (refused with --server)  [0, 0]
//   --frame-ms A..B                   every device draws each frame's step from A..B ms (or A: fixed)  [16.7]
//   --server URL                      play over the network against tumbledash-server at ws:// or wss://
//   --server-ca FILE, --insecure      as in the game: a CA bundle for wss://; plain ws:// to another host
//   --cheat                           one human device forges its throws (every match has two humans or
//                                     more); the honest devices must refuse every forged throw
//   --dice-log FILE                   appends each match's dice lines (of its first device) to FILE
//   --measure-dice                    also prints when the dice opened and how long throws took to arrive
//   --drops                           human devices lose their connection at random moments and come back
//                                     (or not, past the 60 s grace) (in-process only, sim/match_sim.h)
//   --check-dice FILE                 (alone) recomputes every throw of the matches in a log and says
//                                     whether each checks out (sim/dice_check.h)
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/rule_variant.h"
#include "sim/match_sim.h"

namespace td::sim {

struct RunOptions {
  std::vector<MyGameMode> modes = board::allModes();
  int seats = 0;   // 0: mix
  int humans = -1; // -1: mix
  uint64_t seed = 1;
  int matches = 1;
  double latencyMs = 0, jitterMs = 0;
  std::optional<FrameRange> frameSteps;  // none: 1/60 s
  std::optional<ServerConnectionSettings> server;  // none: the in-process services
  bool cheat = false;
  std::string diceLog;
  bool measureDice = false;  // --measure-dice: print the dice timing line before the summary
  bool drops = false;
};

struct RunSummary {
  int matches = 0, finished = 0, diverged = 0, hung = 0;
  std::string line() const;  // "matches: K, finished: F, diverged: D, hung: H"
  // Dice timing over the run (virtual seconds): openings after the ready reports, throws' arrival.
  double openAfterReadySum = 0, firstTurnAfterReadySum = 0, openAfterReadyMax = 0;
  int opened = 0;
  std::vector<double> throwDelays;
  std::string diceLine() const;
};

// Parses the arguments (without the program name); on a bad argument returns nullopt and says why.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, std::string* error);

// The settings of match i of the run.
MatchSetup matchSetup(const RunOptions& options, int i);

// Runs every match, calling `onMatch` with each line as it is done.
RunSummary runAll(const RunOptions& options, const std::function<void(const std::string&)>& onMatch);

}  // namespace td::sim
