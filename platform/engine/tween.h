// TweenEngine: moves a value from `from` to `to` over `time` seconds of game time with an ease, calling
// `onupdate` with the eased value on every frame it runs and `oncomplete` exactly once at the end (after a
// last `onupdate` with `to`). A tween belongs to a component and ends with it. A tween started in a frame
// takes its first step in the next frame, so a tween of time d completes in the first frame at or past d.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace td {

class Component;
class Clock;

enum class EaseType { linear, easeInQuad, easeOutQuad, easeInOutQuad, easeInOutCubic, easeOutBack, spring };

float applyEase(EaseType ease, float t);

struct TweenArgs {
  Vec3 from{}, to{};
  float time = 1;
  EaseType easetype = EaseType::linear;
  std::string name;                  // for stopping one tween of a component by name
  std::function<void(Vec3)> onupdate;
  std::function<void()> oncomplete;
};

class TweenEngine {
 public:
  explicit TweenEngine(Clock& clock) : clock_(clock) {}
  void ValueTo(Component& owner, TweenArgs args);
  void Stop(const Component& owner);
  void Stop(const Component& owner, const std::string& name);
  bool isTweening(const Component& owner) const;
  size_t count() const { return tweens_.size(); }

  // Called once per frame by App::tick.
  void step();
  // The game time at which the first running tween ends (infinity when none runs).
  double nextEnd() const;
  // Counts tweens started and ended: a frame that changed it did work.
  uint64_t workCount() const { return work_; }

 private:
  struct Tween {
    const Component* owner;
    std::weak_ptr<char> alive;
    TweenArgs args;
    float elapsed = 0;
    int64_t startFrame;
    bool stopped = false;
  };
  Clock& clock_;
  std::vector<std::unique_ptr<Tween>> tweens_;
  uint64_t work_ = 0;
};

}  // namespace td
