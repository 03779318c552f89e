// Game time of one App. The App advances it once per frame by the frame's duration: a fixed step on the
// virtual clock of tests and the simulator, the measured real duration in the window. `time` is scaled by
// `timeScale` (0 pauses the game: delays, routines, tweens and timers stand still); `unscaledTime` is not,
// and paces service deliveries. The wall clock (local date and time) is read through here too, so that a
// test can set it.
#pragma once

#include <atomic>
#include <cstdint>

namespace td {

class Clock {
 public:
  // Seconds of game time since the App started (scaled).
  double time() const { return time_; }
  // Seconds since the App started, ignoring the time scale.
  // Safe to read from any thread (Scheduler::post stamps arrivals from service threads with it).
  double unscaledTime() const { return unscaled_.load(std::memory_order_acquire); }
  // Scaled duration of the current frame.
  float deltaTime() const { return delta_; }
  float unscaledDeltaTime() const { return unscaledDelta_; }
  int64_t frameCount() const { return frames_; }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

  // Advances by one frame of `dt` real seconds.
  void advance(double dt);

  // Local wall time as 100-nanosecond ticks since 0001-01-01 (the stored form of dates). On a virtual clock
  // it starts at `setWallTicks` and moves with unscaled time; on a real clock it reads the system clock.
  int64_t wallTicks() const;
  void setWallTicks(int64_t ticks);
  void useRealWallClock(bool real) { realWall_ = real; }

 private:
  double time_ = 0;
  std::atomic<double> unscaled_{0};
  float delta_ = 0, unscaledDelta_ = 0, timeScale_ = 1;
  int64_t frames_ = 0;
  bool realWall_ = false;
  int64_t wallBase_ = 0;        // ticks at unscaled time wallBaseAt_
  double wallBaseAt_ = 0;
};

// Ticks of 100 ns from 0001-01-01 to 1970-01-01.
inline constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

}  // namespace td
