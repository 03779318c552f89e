// The turn timer's warning sound: it starts once when a quarter of the turn is left and is silenced when the
// timer pauses, runs out or is hidden.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/game_manager.h"
#include "match/update_player_timer.h"
#include "platform/engine/engine.h"
#include "test_support.h"

namespace td {
namespace {

using td::testing::kFrame;

struct TimerRig {
  App app{App::Options{}};
  App::Scope scope{app};
  UpdatePlayerTimer* timer = nullptr;
  HeadlessPlatform& platform() { return static_cast<HeadlessPlatform&>(app.platform()); }
  int plays() const {
    auto& s = const_cast<TimerRig*>(this)->platform().sounds;
    return static_cast<int>(std::count(s.begin(), s.end(), "timer_warning"));
  }
  int stops() { return static_cast<int>(std::count(platform().stoppedSounds.begin(), platform().stoppedSounds.end(), "timer_warning")); }
  TimerRig() {
    GameManager::Instance().playerTime = 4;
    auto& object = app.scenes().CreateRoot("Timer");
    object.AddComponent<Image>();
    auto& sound = object.AddComponent<AudioSource>("timer_warning");
    timer = &object.AddComponent<UpdatePlayerTimer>();
    timer->audioSources.emplace_back(&sound);
  }
};

TEST(TurnTimerSoundTest, TheWarningStartsOnceAndStopsWhenTheTimerPausesOrRunsOut) {
  TimerRig rig;
  rig.app.run(2.5);  // 4 s turn: a quarter is left after 3 s
  EXPECT_EQ(rig.plays(), 0);
  rig.app.run(1.0);
  EXPECT_EQ(rig.plays(), 1);
  rig.timer->Pause();
  EXPECT_EQ(rig.stops(), 1);
  rig.timer->restartTimer();
  rig.app.run(5);  // runs out; the warning already played this match
  EXPECT_EQ(rig.plays(), 1);
  EXPECT_GE(rig.stops(), 2);
  const int before = rig.stops();
  rig.timer->gameObject().SetActive(false);  // hidden
  EXPECT_EQ(rig.stops(), before + 1);
}

}  // namespace
}  // namespace td
