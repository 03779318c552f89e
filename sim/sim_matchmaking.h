// The matchmaking simulator: devices (Apps) in one process on the virtual clock start from the start screen,
// sign in as guests, reach the main menu and find each other the way players do — through the menu's
// buttons: a public table of the chosen mode, seats and stake (every device searches the same table, one
// after the other), or a private room that the first device creates and the others join by typing its
// code. They wait, get bots for the empty seats of a public table, load the match on every device and play
// it to its end, each human seat played through its buttons by an AutoPlayer.
//
// Every device records, at every turn it gives, the seat on turn, the finishing order and its board; the
// records are compared turn by turn after every frame. A match has diverged when two devices disagree, and
// has hung when it does not reach its end on every device (matchmaking included) within the time limit.
//
// Command line (tumbledash-sim --matchmaking ...):
//   --devices 1..4                      devices taking part                               [2]
//   --table two|four|private|all        public two-seat, public four-seat, private room,
//           |offline                    or all three in turn; offline: one device plays a
//                                       four-seat table of the offline table list         [all]
//   --mode NAME|all                     a rule variant's command-line name
//                                       (sim/mode_option.h); all: every one in turn       [all]
//   --stake INDEX                       stake index of the configuration screen (0..1:
//                                       a new guest holds 5000 coins)                     [0]
//   --seed S, --matches K               first seed; number of matches                     [1, 1]
//   --latency-ms X, --jitter-ms Y       of every service link                              [0, 0]
// A table that the devices cannot fill alone is skipped: a private room needs two devices, a two-seat
// table takes at most two, and offline play is one device's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/rule_variant.h"
#include "core/game_enums.h"

namespace td::sim {

enum class SimTable { TwoSeats, FourSeats, Private, Offline };

struct MatchmakingSetup {
  int devices = 2;
  SimTable table = SimTable::FourSeats;
  MyGameMode mode = MyGameMode::Classic;
  int stakeIndex = 0;
  uint64_t seed = 1;
  double latencySeconds = 0, jitterSeconds = 0;
  double maxVirtualSeconds = 4 * 3600;
};

struct MatchmakingOutcome {
  bool finished = false, diverged = false, hung = false;
  int seats = 0;                  // seats of the match (first device's view)
  int bots = 0;                   // of them played by bots
  int turns = 0;                  // turns given on the first device
  double searchSeconds = 0;       // from the first search to the match on every device
  double virtualSeconds = 0;      // whole run
  std::vector<std::string> finishingOrder;  // ids, first device's view
  std::string problem;            // what diverged or where it hung
};

MatchmakingOutcome runMatchmakingMatch(const MatchmakingSetup& setup);

struct MatchmakingOptions {
  int devices = 2;
  std::vector<SimTable> tables = {SimTable::TwoSeats, SimTable::FourSeats, SimTable::Private};
  std::vector<MyGameMode> modes = board::allModes();
  int stakeIndex = 0;
  uint64_t seed = 1;
  int matches = 1;
  double latencyMs = 0, jitterMs = 0;
};

std::optional<MatchmakingOptions> parseMatchmakingOptions(const std::vector<std::string>& args, std::string* error);

struct MatchmakingSummary {
  int matches = 0, finished = 0, diverged = 0, hung = 0, skipped = 0;
  std::string line() const;  // "matches: K, finished: F, diverged: D, hung: H" (+ ", skipped: S")
};

// Match i of a run: tables and modes cycle (table first), seeds count up once both have come round.
MatchmakingSetup matchmakingSetup(const MatchmakingOptions& options, int i);
// Whether `devices` devices can play `table` alone; otherwise says why.
bool playable(int devices, SimTable table, std::string* why = nullptr);

MatchmakingSummary runMatchmakingAll(const MatchmakingOptions& options,
                                     const std::function<void(const std::string&)>& onMatch);

// The whole "--matchmaking" mode for the simulator's main: parses `args` (the arguments after the flag),
// runs, prints each line and the summary with `print`, and returns the exit code (0 all finished, 1 a
// match diverged or hung, 2 bad arguments).
int matchmakingMain(const std::vector<std::string>& args, const std::function<void(const std::string&)>& print);

}  // namespace td::sim
