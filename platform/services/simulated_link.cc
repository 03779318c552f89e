#include "platform/services/simulated_link.h"

#include <algorithm>

#include "platform/engine/app.h"
#include "platform/engine/random.h"

namespace td {

struct SimulatedLink::State {
  explicit State(uint64_t seed) : upDraws(seed), downDraws(seed ^ 0x9e3779b97f4a7c15ULL) {}
  Random upDraws;    // used on the App's thread at send time
  Random downDraws;  // used on the App's thread when a delivery is scheduled
  double lastUpDue = 0;
  double lastDownDue = 0;
};

SimulatedLink::SimulatedLink(const LinkSimulation& simulation, uint64_t stream)
    : simulation_(simulation),
      state_(std::make_shared<State>(simulation.seed * 0x100000001b3ULL + stream * 0x9e3779b97f4a7c15ULL + stream)) {}

SimulatedLink::~SimulatedLink() = default;

namespace {
double delayOf(const LinkSimulation& s, Random& draws) {
  return s.latency + (s.jitter > 0 ? static_cast<double>(draws.value()) * s.jitter : 0.0);
}
}  // namespace

void SimulatedLink::toService(App& app, std::function<void()> send) {
  if (!simulation_.delays()) {
    send();
    return;
  }
  const double now = app.unscaledTime();
  const double due = std::max(now + delayOf(simulation_, state_->upDraws), state_->lastUpDue);
  state_->lastUpDue = due;
  app.post(std::move(send), due - now);
}

void SimulatedLink::toClient(App& app, std::function<void()> deliver) {
  if (!simulation_.delays()) {
    app.post(std::move(deliver));
    return;
  }
  // The first hop only moves the message onto the App's thread, in arrival order; there the delay is drawn
  // and the due time kept no earlier than the previous message's. Equal due times keep posting order.
  App* target = &app;
  auto state = state_;
  const LinkSimulation s = simulation_;
  app.post([target, state, s, deliver = std::move(deliver)]() mutable {
    const double now = target->unscaledTime();
    const double due = std::max(now + delayOf(s, state->downDraws), state->lastDownDue);
    state->lastDownDue = due;
    target->post(std::move(deliver), due - now);
  });
}

}  // namespace td
