// The device set-up shared by the scenario test programs (matchmaking, social): several whole Apps in one
// process, each with its own log, ticked frame by frame on their virtual clocks. A program's own Device
// derives from ScenarioDevice and adds what its scenarios need (its session stand-in, its social network);
// its own Devices derives from DeviceSet and signs the devices in the way that program needs.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game_manager.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/widgets.h"
#include "test_support.h"

namespace td::testing {

struct ScenarioDevice {
  std::unique_ptr<App> app;
  std::unique_ptr<MemoryLogSink> log;
  std::string playerId;

  virtual ~ScenarioDevice() = default;

  // The object at `path` ("Root/Child/..."), shown or not; null when there is none.
  SceneObject* at(const std::string& path) const { return app->scenes().FindByPath(path); }
  bool shown(const std::string& path) const {
    SceneObject* o = at(path);
    return o && o->activeInHierarchy();
  }
  // Taps the button or toggle at `path`; false when it is missing, hidden, not usable, or neither.
  bool tap(const std::string& path) {
    App::Scope scope(*app);
    return tapObject(at(path));
  }
  // The text at `path`; "<none>" when there is no text there.
  std::string text(const std::string& path) const {
    SceneObject* o = at(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Through the menu: the join-by-code dialog, typing `code`, Join; false where a step is not there.
  bool joinByCode(const std::string& code) {
    if (!tap("MenuCanvas/JoinByCodeButton")) return false;
    SceneObject* field = at("EnterPrivateCodeDialog/Panel/CodeField");
    InputField* input = field ? field->GetComponent<InputField>() : nullptr;
    if (!input) return false;
    act([&] { input->setText(code); });
    return tap("EnterPrivateCodeDialog/Panel/JoinButton");
  }
  GameManager& gm() const { return app->instance<GameManager>(); }
  const std::string& scene() const { return app->scenes().activeScene(); }
  // Time of this device's clock.
  double now() const { return app->time(); }
  // Runs `fn` with this device's App current, as a button handler would run.
  void act(const std::function<void()>& fn) {
    App::Scope scope(*app);
    fn();
  }
  // Ticks this device alone until `done` holds (checked before every frame), for the steps of its own
  // set-up: at most `frames` frames, each followed by `pause` of real time (for answers from a real server).
  bool settle(const std::function<bool()>& done, int frames = 600,
              std::chrono::microseconds pause = std::chrono::microseconds(0)) {
    for (int i = 0; i < frames && !done(); ++i) {
      app->tick(kFrame);
      if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
    return done();
  }
};

// The devices of one scenario, ticked together. A derived set that owns what its devices use (their
// services, a server) calls removeAll() first in its destructor, so that the devices go before those.
template <class D>
class DeviceSet {
 public:
  // `waitLimit`: how long runUntil waits by default, in seconds of the virtual clock. `realTime`: every
  // frame also lets a millisecond of real time pass, for the answers of a server on its own threads.
  explicit DeviceSet(double waitLimit, bool realTime = false) : waitLimit_(waitLimit), realTime_(realTime) {}
  ~DeviceSet() { removeAll(); }
  DeviceSet(const DeviceSet&) = delete;
  DeviceSet& operator=(const DeviceSet&) = delete;

  D& operator[](size_t i) { return *devices_[i]; }
  size_t size() const { return devices_.size(); }

  void tick() {
    for (auto& d : devices_) d->app->tick(kFrame);
    if (realTime_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) tick();
  }
  // Ticks until `done` holds (checked before every frame); false after `limit` seconds.
  bool runUntil(const std::function<bool()>& done, double limit) {
    for (double t = 0; t < limit; t += kFrame) {
      if (done()) return true;
      tick();
    }
    return done();
  }
  bool runUntil(const std::function<bool()>& done) { return runUntil(done, waitLimit_); }

  // Ends a device as closing the game would: its scenes and their connections go.
  void remove(D& device) {
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](auto& d) { return d.get() == &device; });
    if (it == devices_.end()) return;
    {
      App::Scope scope(*(*it)->app);
      (*it)->app->scenes().destroyEverything();
      (*it)->log.reset();
    }
    devices_.erase(it);
  }
  // Ends every device, the last one first.
  void removeAll() {
    while (!devices_.empty()) remove(*devices_.back());
  }

 protected:
  // Takes a device into the set (ticked from now on).
  D& keep(std::unique_ptr<D> device) {
    devices_.push_back(std::move(device));
    return *devices_.back();
  }

 private:
  double waitLimit_;
  bool realTime_;
  std::vector<std::unique_ptr<D>> devices_;
};

}  // namespace td::testing
