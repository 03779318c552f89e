/*
 * Runs the engine's frames: each tick makes this App current, advances the clock, then steps
 * input, posted calls, starts, updates, timers, routines, tweens, and scene destruction and
 * loading, in that order. Components enter through componentEnabled, are started once, and those
 * that update are then updated while they stay enabled. Each tick also records whether it did
 * work, which frameDemand and nextFrameStep use to tell a caller how long it may wait before the
 * next tick.
 */
#include "platform/engine/app.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"

namespace td {

namespace {
thread_local App* tCurrent = nullptr;
std::atomic<size_t> gTypeSlots{0};
}  // namespace

size_t nextTypeSlot() { return gTypeSlots.fetch_add(1, std::memory_order_relaxed); }

App::App(Options options)
    : options_(std::move(options)),
      random_(options_.seed),
      prefs_(options_.dataDir, log_),
      scheduler_(clock_, log_),
      tweens_(clock_),
      platform_(std::make_unique<HeadlessPlatform>()),
      scenes_(*this) {
  clock_.useRealWallClock(options_.realWallClock);
}

bool App::addLogSinks() {
  if (options_.console != ConsoleLog::Nothing) addConsoleSink(log_, options_.console, stderr, options_.name);
  if (!options_.logFile.empty()) addLogFileSink(log_, std::make_shared<LogFile>(options_.logFile), options_.name);
  return true;
}

App::~App() {
  Scope scope(*this);
  scenes_.destroyEverything();
  // Singletons and services go in reverse order of creation.
  while (!registry_.empty()) {
    bySlot_[registry_.back().first] = nullptr;  // a service's destructor may still look up the others
    registry_.pop_back();
  }
}

App& App::current() {
  assert(tCurrent && "no App is current on this thread");
  return *tCurrent;
}

App* App::currentOrNull() { return tCurrent; }

// Scopes nest: each restores the App that was current before it, so they must end in reverse order
// of creation.
App::Scope::Scope(App& app) : previous_(tCurrent) { tCurrent = &app; }
App::Scope::~Scope() { tCurrent = previous_; }

void App::tick(double dt) {
  Scope scope(*this);
  const uint64_t workBefore = workCount();
  clock_.advance(dt);
  const bool keys = input_.beginFrame();
  scheduler_.runPosted();
  const bool started = runStarts();
  const bool timedStep = runUpdates();
  scheduler_.runInvokes();
  scheduler_.runRoutines();
  tweens_.step();
  // Asked before the destroys and the load run, since afterwards the pending work may be gone.
  const bool frameEnd = scenes_.hasFrameEndWork();
  scenes_.processDestroys();
  scenes_.processLoad();
  input_.endFrame();
  busyFrame_ = keys || started || timedStep || frameEnd || workCount() != workBefore;
  // Kept so that frameDemand notices work added between ticks: a count that has moved since then
  // asks for a frame.
  workAfterFrame_ = workCount();
}

App::FrameDemand App::frameDemand() const {
  FrameDemand d;
  d.everyFrame = busyFrame_ || workCount() != workAfterFrame_ || !toStart_.empty() || input_.pending() ||
                 scenes_.hasFrameEndWork();
  const Scheduler::Due due = scheduler_.nextDue();
  d.everyFrame = d.everyFrame || due.everyFrame;
  double gameTime = std::min(due.gameTime, tweens_.nextEnd());
  d.animating = tweens_.count() > 0;
  for (const Component* c : updatables_) {
    if (!c || !c->started_) continue;
    const double at = c->nextUpdateAt();
    if (at == Component::kWhenWoken) continue;
    if (at == Component::kEveryFrame) {
      d.everyFrame = true;
      continue;
    }
    d.animating = true;
    gameTime = std::min(gameTime, at);
  }
  d.nextDue = due.unscaledTime;
  // Game time is turned into unscaled time: 1 second of game time at scale 0.5 is 2 seconds away.
  // At scale 0 game-time deadlines never come, so only unscaled ones count.
  const double scale = clock_.timeScale();
  if (gameTime != std::numeric_limits<double>::infinity() && scale > 0)
    d.nextDue = std::min(d.nextDue, unscaledTime() + std::max(0.0, gameTime - time()) / scale);
  return d;
}

double App::nextFrameStep(double frameDt, double maxDt) const {
  const FrameDemand d = frameDemand();
  if (d.everyFrame) return frameDt;
  // With frameDt 0.02 and maxDt 0.5, work due in 0.1 gives 0.1, overdue work 0.02 and nothing due
  // 0.5.
  return std::clamp(d.nextDue - unscaledTime(), frameDt, std::max(frameDt, maxDt));
}

void App::run(double seconds, double dt) {
  // The margin absorbs rounding: ten steps of 0.1 add up to just under 1 and would otherwise cost
  // an eleventh tick.
  const double end = clock_.unscaledTime() + seconds - 1e-9;
  while (clock_.unscaledTime() < end) tick(dt);
}

void App::componentEnabled(Component& c) {
  c.enableCalled_ = true;
  c.OnEnable();
  if (!c.enableCalled_) return;  // disabled again from inside OnEnable
  if (!c.started_) toStart_.push_back(Ref<Component>(&c));
  if (c.updates_) updatables_.push_back(&c);
}

void App::componentDisabled(Component& c) {
  c.enableCalled_ = false;
  if (c.updates_) {
    auto it = std::find(updatables_.begin(), updatables_.end(), &c);
    if (it != updatables_.end()) {
      // Erasing here would shift the entries under runUpdates' index, so one would be skipped.
      if (updating_) *it = nullptr;  // compacted after the pass
      else updatables_.erase(it);
    }
  }
  scheduler_.stopAll(&c);
  c.OnDisable();
}

bool App::runStarts() {
  if (toStart_.empty()) return false;
  // Taken out first, so a component enabled by a Start is queued for the next frame rather than
  // changing the list being walked.
  auto batch = std::move(toStart_);
  toStart_.clear();
  bool any = false;
  for (auto& ref : batch) {
    Component* c = ref.get();
    if (!c || c->started_ || c->destroyed_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
    c->started_ = true;
    any = true;
    c->Start();
  }
  return any;
}

bool App::runUpdates() {
  if (updatables_.empty()) return false;
  updating_ = true;
  bool timedStep = false;
  const double now = clock_.time() + 1e-6;
  const size_t n = updatables_.size();  // components enabled during the pass update from the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = updatables_[i];
    if (!c || !c->started_) continue;
    const double at = c->nextUpdateAt();
    timedStep = timedStep || (at != Component::kWhenWoken && at <= now);
    c->Update();
  }
  updating_ = false;
  std::erase(updatables_, nullptr);
  return timedStep;
}

}  // namespace td
