// The simulated network between one App and the in-process services: every message, in each direction,
// takes `latency` plus a uniform draw in [0, jitter] seconds, and never overtakes the message before it in
// the same direction (a connection is ordered, as a real one is). Messages of different devices race each
// other, so events of two senders may interleave differently on two receivers, while each sender's order
// holds everywhere.
//
// The delays come from a generator owned by the link and seeded from the settings, never from the App's game
// Random (which must stay in lockstep across devices). With latency and jitter 0 a request reaches the
// service at once and its answer is posted to the App for the next frame.
//
// toService must be called on the App's thread; toClient may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace td {

class App;

struct LinkSimulation {
  double latency = 0;  // seconds, each direction
  double jitter = 0;   // seconds, at most, added to each message
  uint64_t seed = 1;   // of the delay draws
  bool delays() const { return latency > 0 || jitter > 0; }
};

class SimulatedLink {
 public:
  // `stream` tells apart the links that share one seed (e.g. the services of one device).
  SimulatedLink(const LinkSimulation& simulation, uint64_t stream);
  ~SimulatedLink();

  // Client to service: runs `send` on `app` once the delay has passed, after every earlier send.
  void toService(App& app, std::function<void()> send);
  // Service to client: runs `deliver` on `app` between frames once the delay has passed, after every
  // earlier delivery of this link.
  void toClient(App& app, std::function<void()> deliver);

  const LinkSimulation& simulation() const { return simulation_; }

 private:
  struct State;
  LinkSimulation simulation_;
  std::shared_ptr<State> state_;  // shared with queued messages
};

}  // namespace td
