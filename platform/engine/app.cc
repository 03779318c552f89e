#include "platform/engine/app.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"

namespace td {

namespace {
thread_local App* tCurrent = nullptr;
}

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
  while (!registry_.empty()) registry_.pop_back();
}

App& App::current() {
  assert(tCurrent && "no App is current on this thread");
  return *tCurrent;
}

App* App::currentOrNull() { return tCurrent; }

App::Scope::Scope(App& app) : previous_(tCurrent) { tCurrent = &app; }
App::Scope::~Scope() { tCurrent = previous_; }

void App::tick(double dt) {
  Scope scope(*this);
  clock_.advance(dt);
  input_.beginFrame();
  scheduler_.runPosted();
  runStarts();
  runUpdates();
  scheduler_.runInvokes();
  scheduler_.runRoutines();
  tweens_.step();
  scenes_.processDestroys();
  scenes_.processLoad();
  input_.endFrame();
}

void App::run(double seconds, double dt) {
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
      if (updating_) *it = nullptr;  // compacted after the pass
      else updatables_.erase(it);
    }
  }
  scheduler_.stopAll(&c);
  c.OnDisable();
}

void App::runStarts() {
  if (toStart_.empty()) return;
  auto batch = std::move(toStart_);
  toStart_.clear();
  for (auto& ref : batch) {
    Component* c = ref.get();
    if (!c || c->started_ || c->destroyed_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
    c->started_ = true;
    c->Start();
  }
}

void App::runUpdates() {
  if (updatables_.empty()) return;
  updating_ = true;
  const size_t n = updatables_.size();  // components enabled during the pass update from the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = updatables_[i];
    if (c && c->started_) c->Update();
  }
  updating_ = false;
  std::erase(updatables_, nullptr);
}

}  // namespace td
