/*
 * Counts one seat's turn down in the fill of its Image, which is the only store of the time left.
 * Update passes the fill through match::advanceTimer, writes it back and lets showLook derive the
 * ring colour and the seconds from it. nextUpdateAt works out when the next visible change is due.
 * On the local player's display an empty fill reports the lost turn and asks the controller to
 * finish it.
 */
#include "match/update_player_timer.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "match/game_gui_controller.h"
#include "platform/engine/app.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/widgets.h"

namespace td {

void UpdatePlayerTimer::Pause() {
  paused = true;
  stopWarning();
}

void UpdatePlayerTimer::stopWarning() {
  if (!audioSources.empty())
    if (auto* warning = audioSources[0].get()) warning->Stop();
}

void UpdatePlayerTimer::restartTimer() {
  paused = false;
  if (auto* t = timer.get()) t->fillAmount = 1;
  expiredSeen_ = false;
  showLook();
}

void UpdatePlayerTimer::showLook() {
  Image* t = timer.get();
  if (!t) return;
  // The ring's own colour has to be read before the first tint; later the picture may already
  // carry warningColour.
  if (!colourKnown_) {
    normalColour_ = t->color;
    colourKnown_ = true;
  }
  // Read from GameManager because the member playerTime is refreshed only by a counting Update,
  // and a refill can come before one.
  const match::TimerLook look = match::timerLook(t->fillAmount, GameManager::Instance().playerTime);
  t->color = look.warning ? warningColour : normalColour_;
  if (Text* count = countText.get()) {
    count->gameObject().SetActive(look.warning);
    count->text = std::to_string(look.secondsLeft);
  }
}

float UpdatePlayerTimer::fill() const { return timer ? timer->fillAmount : 1.0f; }

void UpdatePlayerTimer::Start() { timer = GetComponent<Image>(); }
void UpdatePlayerTimer::OnEnable() { timer = GetComponent<Image>(); }

void UpdatePlayerTimer::OnDisable() {
  if (auto* t = timer.get()) {
    t->fillAmount = 1;
    paused = false;
    stopWarning();
    expiredSeen_ = false;
    showLook();
  }
}

double UpdatePlayerTimer::nextUpdateAt() const {
  const Image* t = timer.get();
  if (paused || !t) return kWhenWoken;
  const float fill = t->fillAmount;
  if (fill <= 0) return kWhenWoken;  // run out: nothing more to count
  const float seconds = fill * std::max(0.0f, playerTime);
  float wait = seconds;  // the run-out
  if (fill >= match::kTimerWarningFill) {
    // With a 20-second turn and a fill of 0.5 this is (0.5 - 0.25) * 20 = 5 s.
    wait = (fill - match::kTimerWarningFill) * playerTime;  // the ring turns, the warning sounds
  } else {
    // The count over the avatar shows the next lower second (timerLook's rounding).
    const float shown = std::ceil(seconds - 1e-3f);
    // With 4.5 s left, shown is 5 and next is 4.5 - 4.001 = 0.499 s, the moment at which timerLook
    // starts to give 4.
    if (const float next = seconds - (shown - 1 + 1e-3f); next > 0) wait = std::min(wait, next);
  }
  return app().time() + std::max(0.0f, wait);
}

void UpdatePlayerTimer::Update() {
  Image* t = timer.get();
  if (paused || !t) return;
  playerTime = GameManager::Instance().playerTime;
  // The warning flag goes in and comes back out, and no refill clears it, so later counts stay
  // silent.
  match::TimerCount count{t->fillAmount, timeSoundsStarted};
  auto tick = match::advanceTimer(count, app().clock().deltaTime(), playerTime);
  t->fillAmount = count.fill;
  timeSoundsStarted = count.warningStarted;
  showLook();
  if (tick.startWarning && !audioSources.empty())
    if (auto* warning = audioSources[0].get()) {
      warning->Play();
      app().log().info("Timer warning sound");
    }
  if (!tick.expired) return;
  app().log().info("TIME 0");
  stopWarning();
  if (!myTimer) return;
  app().log().info("Timer call finish turn");
  if (auto* o = GUIController.get())
    if (auto* gui = o->GetComponent<GameGUIController>()) {
      // The loss is reported once per count, while SendFinishTurn is repeated by each Update that
      // still finds the fill empty.
      if (!expiredSeen_) gui->TurnLost(LostTurn::TimeRanOut);
      expiredSeen_ = true;
      gui->SendFinishTurn();
    }
}

}  // namespace td
