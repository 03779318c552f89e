// The match simulator: whole matches on several devices (Apps) in one process, on one shared virtual time
// line where every device has its own frame step (60 frames per second unless set), over the in-process
// services (with optional latency and jitter) or over the network against a running tumbledash-server
// (SimServices with server settings). In-process, devices skip the frames in which nothing is due.
//
// Each human seat has its own device, played by an AutoPlayer through the buttons a person uses. A match
// without humans is followed by two spectator devices, which play every bot in lockstep. The devices meet
// in one room, get what matchmaking leaves in GameManager (opponent slots, bot plan, first player, stake,
// mode, table kind) and load "GameScene".
//
// Every device records, at every turn it gives, the seat on turn, the finishing order and its board; after
// every device's frame (every delivered event is delivered between frames) the simulator compares the
// records of all devices turn by turn. A match has diverged when two devices disagree on a turn or on the
// final order, and has hung when it is not over on every device within `maxVirtualSeconds`. With a forger,
// only the honest devices are compared and waited for, and a forged throw accepted anywhere counts as a
// divergence.
//
// Every device signs in through its own BackendService and connects its own RoomService, as the game does;
// the answers come between frames, so the set-up ticks the devices until they are there (30 s of virtual
// time in-process; over the network 30 s of real time, since the server answers in real time).
// Over the network the virtual clocks could run far ahead of the messages, so the play is paced: after
// each device's frame the simulator waits (in real time, up to 30 s) until every event that device raised
// has arrived on every other device, and only then ticks the next one. So an event raised in a frame is
// seen by the other devices in the same round of frames, as in-process without delay, whatever the
// network's speed. A device whose events do not arrive within the bound leaves the match hung.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_enums.h"
#include "platform/services/server_connection.h"
#include "platform/services/simulated_link.h"
#include "server/service_clock.h"

namespace td {
class App;
class HostedServices;
class TempFolder;
}

namespace td::sim {

// A device's frame step: drawn uniformly from [minSeconds, maxSeconds] for every frame (fixed when equal).
struct FrameRange {
  double minSeconds = 1.0 / 60;
  double maxSeconds = 1.0 / 60;
};

struct MatchSetup {
  MyGameMode mode = MyGameMode::Classic;
  int seats = 4;           // 2..4
  int humans = 0;          // 0..seats, each on its own device
  uint64_t seed = 1;
  double latencySeconds = 0;
  double jitterSeconds = 0;
  double maxVirtualSeconds = 4 * 3600;
  float idleChance = 0.03f;  // a human lets the turn timer run out
  // The last human device forges its throws from its second one on (another value than its dice gave);
  // the other devices are the honest ones the match is judged on. Needs two humans or more.
  bool forger = false;
  // When set, the dice lines of the first honest device's log are appended to this file (for the dice
  // check of a log, match/dice_log_check.h).
  std::string diceLog;
  // Human devices lose their connection at random moments (in-process only): about half of them once per
  // match, for 2 to 50 s (back within the room's 60 s grace) or, one time in four, for 65 to 120 s (the seat
  // leaves). Only the devices still in their seat are compared and waited for.
  bool drops = false;
  // Device i's frame steps come from entry i % size, each device drawing its own (seeded by the match).
  std::vector<FrameRange> frameSteps{FrameRange{}};
  // In-process, a device whose frame is not needed at once steps its clock to its next due moment
  // (App::nextFrameStep) instead of running every frame; over the network every frame runs.
  bool skipIdleFrames = true;
};

struct MatchOutcome {
  bool finished = false;
  bool diverged = false;
  bool hung = false;
  int turns = 0;                 // turns given (on the first device)
  double virtualSeconds = 0;
  int devices = 0;
  std::vector<std::string> finishingOrder;  // ids, first device's view
  std::vector<std::string> turnRecords;     // the first device's record of every turn it gave
  std::string divergence;                   // what differed, when diverged
  int heldEvents = 0;                       // remote events that had to wait for their turn (all devices)
  // With a forger: the throws it forged, how many of them an honest device accepted (a fault), and whether
  // every honest device took the forger's seat out of the match.
  int forgedThrows = 0;
  int acceptedForged = 0;
  bool forgerLeft = false;
  // Virtual seconds from the match scene's start until every (honest) device had every ready report, had
  // the dice opened, and had given the first turn; -1 when never. And, for every throw of a human that
  // another device accepted, the virtual seconds from its sending to its check there.
  double readyAt = -1, diceOpenAt = -1, firstTurnAt = -1;
  std::vector<double> throwDelays;
  // With drops: connections lost, devices back in their seat within the grace (each must be placed in the
  // finishing order on every device), seats that left after the grace (placed nowhere).
  int drops = 0, rejoined = 0, seatsLost = 0;
};

// The services every simulated match of a run shares: in-process (a store in a temporary folder, whose
// accounts get the same player ids in every run, so that a seed replays its match), or a running
// tumbledash-server.
class SimServices {
 public:
  SimServices();
  explicit SimServices(ServerConnectionSettings server);
  ~SimServices();
  SimServices(const SimServices&) = delete;
  SimServices& operator=(const SimServices&) = delete;

  bool network() const { return network_; }
  // In-process only (null over the network).
  HostedServices* services() { return services_.get(); }
  // In-process only: the services' clock, which the matches move on with their virtual time.
  ManualServiceClock* clock() { return clock_.get(); }
  std::shared_ptr<HostedServices> shared() { return services_; }
  // Installs one device's bindings (backend, room, chat) into `app`; `link` applies in-process only.
  // Over the network, returns why the address is refused.
  std::optional<std::string> install(App& app, LinkSimulation link) const;
  // The custom id of device `i`'s account. Over the network the ids carry a tag of this run, so that runs
  // sharing one server do not sign in as each other.
  std::string accountId(int i) const;

 private:
  bool network_ = false;
  ServerConnectionSettings server_;
  std::string runTag_;
  std::unique_ptr<TempFolder> dir_;  // in-process: the store's folder
  std::unique_ptr<ManualServiceClock> clock_;  // in-process: the services' time follows the virtual clock
  std::shared_ptr<HostedServices> services_;
};

MatchOutcome runMatch(SimServices& services, const MatchSetup& setup);

// One line for a match, as the simulator prints it.
std::string describeMatch(int number, const MatchSetup& setup, const MatchOutcome& outcome);

}  // namespace td::sim
