// App: one device. It owns the device's clock, scheduler, scene graph, tweens, Prefs, Log, Random, input,
// platform services and per-device singletons (GameManager and the service bindings). Production runs one App
// per process; tests and the simulator run several in one process, each advanced frame by frame, which is how
// the lockstep between devices is tested. Everything of an App runs on the thread that ticks it, one callback
// at a time; only post() may be called from other threads.
//
// One frame (tick):
//   1. the clock advances by dt (scaled by the time scale; unscaled time always advances)
//   2. posted callbacks that are due run (service results, room events)
//   3. Start of components that became active and enabled since the last frame
//   4. Update of active and enabled components, in the order they were enabled
//   5. due invokes, then due routines, then tweens
//   6. destroyed objects end; a requested scene load is carried out
//
// Between frames, frameDemand() tells when the next frame is needed: at once while something needs every
// frame (or the last frame did work, so that components following it see the result in the next frame),
// else at the next due moment (a posted delivery, an invoke, a routine's wait, a tween's end, a component's
// timed step). A virtual clock may step straight there (nextFrameStep); a window may sleep until then.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/log_file.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/prefs.h"
#include "platform/engine/random.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/tween.h"

namespace td {

class Component;

// A small dense number per type, handed out on first use: the App's registry is indexed by it, so a lookup
// (GameManager::Instance() runs many per frame) is one load and never compares type names.
size_t nextTypeSlot();
template <class T>
size_t typeSlot() {
  static const size_t slot = nextTypeSlot();
  return slot;
}

class App {
 public:
  struct Options {
    std::filesystem::path dataDir;  // empty: Prefs in memory only
    uint64_t seed = 1;              // seed of random()
    std::string name = "device";    // shown in log lines when several Apps share a process
    bool realWallClock = false;     // wall clock from the system (play) or virtual (tests)
    ConsoleLog console = ConsoleLog::Nothing;  // which log lines also go to stderr
    std::filesystem::path logFile;  // every log line, size-bounded and rotated (LogFile); empty: no file
  };

  explicit App(Options options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The App whose frame or callback runs on this thread.
  static App& current();
  static App* currentOrNull();
  // Makes an App current for a block (tests that call game code between frames).
  class Scope {
   public:
    explicit Scope(App& app);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    App* previous_;
  };

  // What the next frame is needed for, asked between frames.
  struct FrameDemand {
    // The next frame is needed at once: a component needs every frame, a routine waits for the next frame
    // or a condition, components are about to start, a key was pressed, or the last frame (or a call
    // between frames, such as a tap) did work.
    bool everyFrame = false;
    // A tween runs or a component has a timed step (an animator playing, a timer counting): drawn frames
    // show it moving, though the game needs only its due moment.
    bool animating = false;
    // Unscaled time of the next due moment; infinity when nothing is due.
    double nextDue = std::numeric_limits<double>::infinity();
  };
  FrameDemand frameDemand() const;
  // The duration of the next frame on a clock that skips frames in which nothing is due: `frameDt` when the
  // next frame is needed at once, else the time to the next due moment, no less than `frameDt` and no more
  // than `maxDt`. What the game decides does not change: every due moment gets a frame at or past it.
  double nextFrameStep(double frameDt, double maxDt) const;

  // One frame of `dt` seconds.
  void tick(double dt);
  // Ticks frames of `dt` until `seconds` of unscaled time have passed.
  void run(double seconds, double dt = 1.0 / 60);

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  double time() const { return clock_.time(); }
  double unscaledTime() const { return clock_.unscaledTime(); }
  Scheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return scenes_; }
  TweenEngine& tweens() { return tweens_; }
  Prefs& prefs() { return prefs_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  Platform& platform() { return *platform_; }
  void setPlatform(std::unique_ptr<Platform> platform) { platform_ = std::move(platform); }

  const std::filesystem::path& dataDir() const { return options_.dataDir; }
  const std::string& name() const { return options_.name; }

  // Thread-safe: runs `fn` on this App between frames, `delay` seconds of unscaled time from now.
  void post(std::function<void()> fn, double delay = 0) { scheduler_.post(std::move(fn), delay); }

  // Per-App registry of services and singletons by type. provide() replaces an earlier one.
  template <class T>
  void provide(std::shared_ptr<T> service);
  template <class T>
  T* get() const;
  // The App's one T, made on first use (GameManager::Instance()).
  template <class T>
  T& instance();

  void Quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

 private:
  friend class SceneObject;
  friend class Component;
  void componentEnabled(Component& c);
  void componentDisabled(Component& c);
  bool runStarts();   // whether any component started
  bool runUpdates();  // whether a component's timed step was due
  uint64_t workCount() const { return scheduler_.workCount() + tweens_.workCount(); }
  bool addLogSinks();

  Options options_;
  Log log_;
  // Right after the Log: Prefs and the scheduler may already write lines while they are made.
  bool logSinksAdded_ = addLogSinks();
  Clock clock_;
  Random random_;
  Prefs prefs_;
  Input input_;
  Scheduler scheduler_;
  TweenEngine tweens_;
  // After the scheduler: the platform's worker threads (downloads) post into it, so it must end first.
  std::unique_ptr<Platform> platform_;
  std::vector<std::pair<size_t, std::shared_ptr<void>>> registry_;  // (type slot, service) in creation order
  std::vector<void*> bySlot_;                                        // the registry's services by type slot
  SceneManager scenes_;
  std::vector<Ref<Component>> toStart_;
  std::vector<Component*> updatables_;  // null entries are compacted after the update pass
  bool updating_ = false;
  bool quit_ = false;
  bool busyFrame_ = true;      // the last frame did work (the first frame is always needed)
  uint64_t workAfterFrame_ = 0;  // workCount() when the last frame ended: more means work between frames
};

template <class T>
void App::provide(std::shared_ptr<T> service) {
  const size_t slot = typeSlot<T>();
  if (bySlot_.size() <= slot) bySlot_.resize(slot + 1, nullptr);
  bySlot_[slot] = service.get();
  for (auto& [s, ptr] : registry_)
    if (s == slot) {
      ptr = std::move(service);
      return;
    }
  registry_.emplace_back(slot, std::move(service));
}

template <class T>
T* App::get() const {
  const size_t slot = typeSlot<T>();
  return slot < bySlot_.size() ? static_cast<T*>(bySlot_[slot]) : nullptr;
}

template <class T>
T& App::instance() {
  if (T* existing = get<T>()) return *existing;
  provide<T>(std::make_shared<T>());
  return *get<T>();
}

// Shortcuts for game code, on the current App.
inline SceneObject* FindObject(std::string_view name) { return App::current().scenes().Find(name); }

}  // namespace td
