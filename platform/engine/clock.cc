/*
 * Derives scaled and unscaled time from one frame duration; the virtual wall clock follows the
 * unscaled one, so a paused game's date still moves.
 */
#include "platform/engine/clock.h"

#include <chrono>
#include <ctime>

namespace td {

void Clock::advance(double dt) {
  if (dt < 0) dt = 0;
  unscaledDelta_ = static_cast<float>(dt);
  delta_ = static_cast<float>(dt * timeScale_);
  // The release store pairs with the acquire load in unscaledTime(), which other threads may call.
  unscaled_.store(unscaled_.load(std::memory_order_relaxed) + dt, std::memory_order_release);
  time_ += dt * timeScale_;
  ++frames_;
}

int64_t Clock::wallTicks() const {
  if (!realWall_) return wallBase_ + static_cast<int64_t>((unscaledTime() - wallBaseAt_) * 1e7);
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  // The part below one second, in ticks: 0.25 s gives 2,500,000.
  const int64_t sub = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1000000000LL / 100;
  return kUnixEpochTicks + (static_cast<int64_t>(secs) + local.tm_gmtoff) * 10000000LL + sub;
}

void Clock::setWallTicks(int64_t ticks) {
  wallBase_ = ticks;
  wallBaseAt_ = unscaledTime();
}

}  // namespace td
