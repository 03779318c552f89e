#include "match/turn_timer_math.h"

#include <algorithm>

namespace td::match {

TimerTick advanceTimer(TimerCount& count, float dt, float turnSeconds) {
  TimerTick out;
  float next = turnSeconds > 0 ? count.fill - dt / turnSeconds : 0.0f;
  count.fill = std::clamp(next, 0.0f, 1.0f);
  if (count.fill < 0.25f && !count.warningStarted) {
    count.warningStarted = true;
    out.startWarning = true;
  }
  out.expired = count.fill <= 0.0f;
  return out;
}

}  // namespace td::match
