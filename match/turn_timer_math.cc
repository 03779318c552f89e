#include "match/turn_timer_math.h"

#include <algorithm>
#include <cmath>

namespace td::match {

TimerTick advanceTimer(TimerCount& count, float dt, float turnSeconds) {
  TimerTick out;
  float next = turnSeconds > 0 ? count.fill - dt / turnSeconds : 0.0f;
  count.fill = std::clamp(next, 0.0f, 1.0f);
  if (count.fill < kTimerWarningFill && !count.warningStarted) {
    count.warningStarted = true;
    out.startWarning = true;
  }
  out.expired = count.fill <= 0.0f;
  return out;
}

TimerLook timerLook(float fill, float turnSeconds) {
  TimerLook look;
  look.warning = fill < 0.25f;
  // A hair below a whole second still counts as that second (float steps of 1/60 s do not add up exactly).
  look.secondsLeft = std::max(0, static_cast<int>(std::ceil(fill * std::max(0.0f, turnSeconds) - 1e-3f)));
  return look;
}

}  // namespace td::match
