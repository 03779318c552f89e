// The count of one turn-timer display, apart from the scene: a fill from 1 (full) to 0 (empty) that loses
// frame duration / turn length every frame it counts. The warning starts once per display, the first time
// the fill drops below a quarter; the count expires when the fill reaches 0 (the fill is kept in 0..1,
// so it ends exactly at 0 and stays there).
#pragma once

namespace td::match {

// The fill below which the warning starts.
inline constexpr float kTimerWarningFill = 0.25f;

struct TimerCount {
  float fill = 1;
  bool warningStarted = false;  // once per display for the whole match
};

struct TimerTick {
  bool startWarning = false;  // play the warning sound now
  bool expired = false;       // fill is 0 after this frame
};

// One counting frame of `dt` seconds with a turn of `turnSeconds`. A turn length of 0 or less expires at once.
TimerTick advanceTimer(TimerCount& count, float dt, float turnSeconds);

// What a display shows besides its fill. In the last quarter of a turn (from the moment the warning sound
// may start) the ring takes the warning colour and the whole seconds left are counted down over the avatar:
// 5, 4, 3, 2, 1 with a 20-second turn.
struct TimerLook {
  bool warning = false;
  int secondsLeft = 0;  // rounded up; meaningful while `warning`
};
TimerLook timerLook(float fill, float turnSeconds);

}  // namespace td::match
