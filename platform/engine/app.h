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
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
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
  void runStarts();
  void runUpdates();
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
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> registry_;  // creation order
  SceneManager scenes_;
  std::vector<Ref<Component>> toStart_;
  std::vector<Component*> updatables_;  // null entries are compacted after the update pass
  bool updating_ = false;
  bool quit_ = false;
};

template <class T>
void App::provide(std::shared_ptr<T> service) {
  for (auto& [type, ptr] : registry_)
    if (type == std::type_index(typeid(T))) {
      ptr = std::move(service);
      return;
    }
  registry_.emplace_back(std::type_index(typeid(T)), std::move(service));
}

template <class T>
T* App::get() const {
  for (auto& [type, ptr] : registry_)
    if (type == std::type_index(typeid(T))) return static_cast<T*>(ptr.get());
  return nullptr;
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
