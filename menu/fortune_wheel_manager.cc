/*
 * Runs a prize wheel whose result is drawn before it moves. Awake takes the balance and last free
 * spin from the record; Update then drives the buttons, the countdown and the running spin. A
 * click reaches TurnWheel, which fixes _finalSector and _finalAngle and raises _isStarted; Update
 * eases Circle to that angle, lowers the flag and invokes the sector's callback. The displayed
 * counter is kept apart from the record's balance and is animated from _previousCoinsAmount to
 * _currentCoinsAmount.
 */
#include "menu/fortune_wheel_manager.h"

#include <fmt/format.h>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/game_manager.h"
#include "menu/coins_format.h"
#include "online/player_data_writer.h"

namespace td {

namespace {

constexpr int64_t kTicksPerSecond = 10000000;

void setShown(const Ref<SceneObject>& object, bool on) {
  if (object) object->SetActive(on);
}

// The whole text must be one number that fits: empty text, "12x" or an overflowing value gives
// nullopt.
std::optional<int64_t> parseTicks(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

// Whole degrees, counted from one sector on: with 8 sectors, index 0 gives 45 and index 7 gives
// 360.
int FortuneWheelManager::sectorAngle(int sectorCount, int index) {
  if (sectorCount <= 0) return 0;
  return 360 / sectorCount * (index + 1);
}

// Walks the running total until it reaches r. Weights {100, 50, 50} map r 1..100 to sector 0,
// 101..150 to 1 and 151..199 to 2.
int FortuneWheelManager::sectorForDraw(const std::vector<int>& weights, int r) {
  int total = 0;
  for (int i = 0; i < static_cast<int>(weights.size()); ++i) {
    total += weights[i];
    if (total >= r) return i;
  }
  return 0;  // no sector reached r: the preset choice
}

void FortuneWheelManager::Awake() {
  app().log().info("Fortune wheel awake");
  MyPlayerData& record = GameManager::Instance().myPlayerData;
  // Must come before SetNextFreeTime, which reads the time from Prefs and not from the record.
  app().prefs().SetString(LAST_FREE_TURN_TIME_NAME, record.GetLastFortuneTime());
  // Until the record is loaded the counter keeps its preset 1000.
  if (record.loaded()) _currentCoinsAmount = record.GetCoins();
  _previousCoinsAmount = _currentCoinsAmount;
  if (CurrentCoinsText) CurrentCoinsText->text = formatCoins(_currentCoinsAmount);
  for (FortuneWheelSector& sector : Sectors)
    if (sector.ValueTextObject) sector.ValueTextObject->text = sector.RewardValue;
  if (!IsFreeTurnEnabled) {
    setShown(NextTurnTimerWrapper, false);
  } else {
    SetNextFreeTime();
    if (!app().prefs().HasKey(LAST_FREE_TURN_TIME_NAME))
      app().prefs().SetString(LAST_FREE_TURN_TIME_NAME, std::to_string(app().clock().wallTicks()));
  }
}

void FortuneWheelManager::OnEnable() {
  if (DeltaCoinsText) DeltaCoinsText->gameObject().SetActive(false);
}

void FortuneWheelManager::Start() {
  if (TimeToFreeTurnIndicator) {
    timeToFreeText = TimeToFreeTurnIndicator->GetComponent<Text>();
    // The label may sit on the indicator itself or on its first child.
    if (!timeToFreeText && !TimeToFreeTurnIndicator->children().empty())
      timeToFreeText = TimeToFreeTurnIndicator->children().front()->GetComponent<Text>();
  }
}

int64_t FortuneWheelManager::periodTicks() const {
  // The int64_t operand comes first so that the whole product is computed in 64 bits; 10 seconds
  // give 100000000 ticks.
  return ((int64_t{TimerMaxHours} * 60 + TimerMaxMinutes) * 60 + TimerMaxSeconds) * kTicksPerSecond;
}

// Starts a waiting period from the stored time, or from now when that is absent or unreadable. It
// clears the available flag even if the period is already over; UpdateFreeTurnTimer raises it
// again on a later Update.
void FortuneWheelManager::SetNextFreeTime() {
  app().log().info("Next free turn");
  _timerRemainingHours = TimerMaxHours;
  _timerRemainingMinutes = TimerMaxMinutes;
  _timerRemainingSeconds = TimerMaxSeconds;
  const int64_t now = app().clock().wallTicks();
  const std::string stored = app().prefs().GetString(LAST_FREE_TURN_TIME_NAME, std::to_string(now));
  int64_t last = now;
  if (auto ticks = parseTicks(stored)) last = *ticks;
  else app().log().error("Fortune wheel: the last free spin time is no number, a new period starts");
  _nextFreeTurnTime = last + periodTicks();
  _isFreeTurnAvailable = false;
}

void FortuneWheelManager::Update() {
  // Runs ahead of the timer, so a free spin that falls due in this frame changes the buttons in
  // the next one.
  ShowTurnButtons();
  if (IsFreeTurnEnabled && !_isFreeTurnAvailable) UpdateFreeTurnTimer();
  if (!_isStarted) return;
  _currentLerpRotationTime += app().clock().deltaTime();
  const float angle = Circle ? Circle->rect().rotation : _finalAngle;
  if (_currentLerpRotationTime <= kSpinSeconds && angle != _finalAngle) {
    const float t = _currentLerpRotationTime / kSpinSeconds;
    // Eases with zero speed at both ends: t = 0.5 gives s = 0.5, and t = 1 gives 1.
    const float s = t * t * t * (t * (6 * t - 15) + 10);
    if (Circle) Circle->rect().rotation = _startAngle + (_finalAngle - _startAngle) * s;
    return;
  }
  // Lowered before the callback runs, so the prize is paid once per spin.
  _isStarted = false;
  _currentLerpRotationTime = kSpinSeconds;
  if (Circle) Circle->rect().rotation = _finalAngle;
  // Drops the full turns: a stop at 1890 becomes 90, the same position on screen, and the next
  // spin starts from there.
  _startAngle = std::fmod(_finalAngle, 360.0f);
  if (_finalSector >= 0 && _finalSector < static_cast<int>(Sectors.size())) Sectors[_finalSector].RewardCallback.Invoke();
  // An older hide routine would cut short the amount the callback has just shown, so the delay
  // starts afresh.
  if (hideRoutine_) StopCoroutine(hideRoutine_);
  hideRoutine_ = StartCoroutine(HideCoinsDelta());
}

void FortuneWheelManager::UpdateFreeTurnTimer() {
  // A clock turned back would put the next free spin further away than one period: it is due one period
  // from now instead (in memory only, so that a clock set right again finds the stored time unchanged).
  const int64_t now = app().clock().wallTicks();
  _nextFreeTurnTime = std::min(_nextFreeTurnTime, now + periodTicks());
  const int64_t remaining = _nextFreeTurnTime - now;
  const int64_t seconds = remaining / kTicksPerSecond;  // whole seconds, towards zero
  _timerRemainingHours = seconds / 3600;
  _timerRemainingMinutes = seconds / 60 % 60;
  _timerRemainingSeconds = seconds % 60;
  // Less than one second left already counts as due, so the countdown never shows 00:00:00 and an
  // overdue time needs no case of its own.
  if (remaining < kTicksPerSecond) {
    _isFreeTurnAvailable = true;
    setShown(FreeTurnIndicator, true);
    setShown(TimeToFreeTurnIndicator, false);
    if (NextFreeTurnTimerText) NextFreeTurnTimerText->text = kReadyText;
    return;
  }
  setShown(FreeTurnIndicator, false);
  setShown(TimeToFreeTurnIndicator, true);
  const std::string text =
      fmt::format("{:02}:{:02}:{:02}", _timerRemainingHours, _timerRemainingMinutes, _timerRemainingSeconds);
  if (NextFreeTurnTimerText) NextFreeTurnTimerText->text = text;
  if (timeToFreeText) timeToFreeText->text = text;
}

// ------------------------------------------------------------------ buttons

void FortuneWheelManager::EnableButton(Button* button) {
  if (!button) return;
  button->interactable = true;
  if (auto* image = button->GetComponent<Image>()) image->color = Color{1, 1, 1, 1};
}

void FortuneWheelManager::DisableButton(Button* button) {
  if (!button) return;
  button->interactable = false;
  if (auto* image = button->GetComponent<Image>()) image->color.a = 0.5f;
}

void FortuneWheelManager::ShowFreeTurnButton() {
  if (FreeTurnButton) FreeTurnButton->gameObject().SetActive(true);
}

void FortuneWheelManager::ShowPaidTurnButton() {
  if (PaidTurnButton) PaidTurnButton->gameObject().SetActive(true);
  if (FreeTurnButton) FreeTurnButton->gameObject().SetActive(false);
}

// Picks one of three states: free spin due, waiting with paid spins off (free button disabled), or
// paid spin. The paid button is enabled only while the wheel stands still and the record covers
// TurnCost.
void FortuneWheelManager::ShowTurnButtons() {
  if (_isFreeTurnAvailable) {
    ShowFreeTurnButton();
    EnableFreeTurnButton();
  } else if (!IsPaidTurnEnabled) {
    ShowFreeTurnButton();
    DisableFreeTurnButton();
  } else {
    ShowPaidTurnButton();
    if (!_isStarted && GameManager::Instance().myPlayerData.GetCoins() >= TurnCost) EnablePaidTurnButton();
    else DisablePaidTurnButton();
  }
}

// ------------------------------------------------------------------ spins

void FortuneWheelManager::TurnWheelButtonClick() {
  // A second spin before the first stopped would lose the first one's prize.
  if (_isStarted) return;
  if (_isFreeTurnAvailable) {
    TurnWheel(true);
  } else if (IsPaidTurnEnabled && GameManager::Instance().myPlayerData.GetCoins() >= TurnCost) {
    // The price is requested first; the wheel stays still if the request is refused.
    if (addCoinsRequest(-TurnCost)) TurnWheel(false);
  }
}

void FortuneWheelManager::TurnWheel(bool isFree) {
  app().log().info("turn wheel");
  _currentLerpRotationTime = 0;
  const int n = static_cast<int>(Sectors.size());
  if (n == 0) {
    app().log().error("The fortune wheel has no sectors");
    return;
  }
  std::vector<int> weights;
  int sum = 0;
  for (const FortuneWheelSector& s : Sectors) {
    weights.push_back(s.Probability);
    sum += s.Probability;
  }
  // A weight sum of 2 or less leaves 1 as the only draw, and below 2 Range would have no valid
  // interval.
  const int r = sum - 1 < 1 ? 1 : app().random().Range(1, sum);
  _finalSector = sectorForDraw(weights, r);
  // Sector 1 of 8 gives 1800 + 90 = 1890 degrees.
  _finalAngle = static_cast<float>(kFullTurnsDegrees + sectorAngle(n, _finalSector));
  _isStarted = true;
  _previousCoinsAmount = _currentCoinsAmount;
  if (spinSound) spinSound->Play();
  if (isFree) {
    const std::string now = std::to_string(app().clock().wallTicks());
    // Prefs must hold the new time before SetNextFreeTime reads it. The record gets the same value
    // because Awake overwrites Prefs from there.
    app().prefs().SetString(LAST_FREE_TURN_TIME_NAME, now);
    UpdateUserData({{MyPlayerData::FortuneWheelLastFreeKey, now}});
    SetNextFreeTime();
    return;
  }
  // Changes just the displayed counter; TurnWheelButtonClick has already requested the price from
  // the record.
  _currentCoinsAmount -= TurnCost;
  if (DeltaCoinsText) {
    DeltaCoinsText->text = fmt::format("-{}", TurnCost);
    DeltaCoinsText->gameObject().SetActive(true);
  }
  if (hideRoutine_) StopCoroutine(hideRoutine_);
  hideRoutine_ = StartCoroutine(HideCoinsDelta());
  // Two count routines at once would both write CurrentCoinsText and _previousCoinsAmount.
  if (countRoutine_) StopCoroutine(countRoutine_);
  countRoutine_ = StartCoroutine(UpdateCoinsAmount());
}

// Raises the displayed counter and requests the same amount for the record. After a 300 coin spin
// from 1000, a prize of 100 counts from 700 to 800.
void FortuneWheelManager::RewardCoins(int awardCoins) {
  app().log().info(fmt::format("Fortune wheel prize: {}", awardCoins));
  _currentCoinsAmount += awardCoins;
  if (DeltaCoinsText) {
    DeltaCoinsText->text = fmt::format("+{}", awardCoins);
    DeltaCoinsText->gameObject().SetActive(true);
  }
  if (prizeSound) prizeSound->Play();
  if (countRoutine_) StopCoroutine(countRoutine_);
  countRoutine_ = StartCoroutine(UpdateCoinsAmount());
  addCoinsRequest(awardCoins);
}

void FortuneWheelManager::ResetTimer() { app().prefs().DeleteKey(LAST_FREE_TURN_TIME_NAME); }

Routine FortuneWheelManager::HideCoinsDelta() {
  co_await WaitForSeconds{kDeltaShownSeconds};
  if (DeltaCoinsText) DeltaCoinsText->gameObject().SetActive(false);
}

Routine FortuneWheelManager::UpdateCoinsAmount() {
  const double start = app().clock().time();
  for (;;) {
    const double elapsed = app().clock().time() - start;
    if (elapsed >= kCountSeconds) break;
    // Linear in clock time, whatever the frame rate: from 1000 to 700 the label shows 850 after
    // 0.25 seconds.
    const double value = _previousCoinsAmount + (_currentCoinsAmount - _previousCoinsAmount) * (elapsed / kCountSeconds);
    if (CurrentCoinsText) CurrentCoinsText->text = formatCoins(static_cast<int64_t>(std::floor(value)));
    co_await NextFrame{};
  }
  // The next count starts where this one ended; a routine stopped early leaves the old starting
  // value.
  _previousCoinsAmount = _currentCoinsAmount;
  if (CurrentCoinsText) CurrentCoinsText->text = formatCoins(_currentCoinsAmount);
}

}  // namespace td
