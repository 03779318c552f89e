// The match simulator: whole matches on several devices (Apps) in one process, over the in-process room
// service with optional latency and jitter, on the virtual clock at 60 frames per second.
//
// Each human seat has its own device, played by an AutoPlayer through the buttons a person uses. A match
// without humans is followed by two spectator devices, which play every bot in lockstep. The devices meet
// in one room, get what matchmaking leaves in GameManager (opponent slots, bot plan, first player, stake,
// mode, table kind) and load "GameScene".
//
// Every device records, at every turn it gives, the seat on turn, the finishing order and its board; after
// every frame (every delivered event is delivered between frames) the simulator compares the records of all
// devices turn by turn. A match has diverged when two devices disagree on a turn or on the final order, and
// has hung when it is not over on every device within `maxVirtualSeconds`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_enums.h"

namespace td {
class HostedServices;
}

namespace td::sim {

struct MatchSetup {
  MyGameMode mode = MyGameMode::Classic;
  int seats = 4;           // 2..4
  int humans = 0;          // 0..seats, each on its own device
  uint64_t seed = 1;
  double latencySeconds = 0;
  double jitterSeconds = 0;
  double maxVirtualSeconds = 4 * 3600;
  float idleChance = 0.03f;  // a human lets the turn timer run out
};

struct MatchOutcome {
  bool finished = false;
  bool diverged = false;
  bool hung = false;
  int turns = 0;                 // turns given (on the first device)
  double virtualSeconds = 0;
  int devices = 0;
  std::vector<std::string> finishingOrder;  // ids, first device's view
  std::string divergence;                   // what differed, when diverged
  int heldEvents = 0;                       // remote events that had to wait for their turn (all devices)
};

// The services every simulated match of a run shares (a store in a temporary folder).
class SimServices {
 public:
  SimServices();
  ~SimServices();
  HostedServices& services() { return *services_; }
  std::shared_ptr<HostedServices> shared() { return services_; }

 private:
  std::string dir_;
  std::shared_ptr<HostedServices> services_;
};

MatchOutcome runMatch(SimServices& services, const MatchSetup& setup);

// One line for a match, as the simulator prints it.
std::string describeMatch(int number, const MatchSetup& setup, const MatchOutcome& outcome);

}  // namespace td::sim
