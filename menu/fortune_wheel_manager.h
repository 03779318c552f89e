// FortuneWheelManager: the fortune wheel of the main menu. The player spins it for free once per period
// (TimerMaxHours:TimerMaxMinutes:TimerMaxSeconds, counted from the moment of the last free spin); until the
// free spin is due a countdown shows the time left and, with paid spins enabled, a spin costs TurnCost coins.
// A weighted draw over the sectors' Probability picks the prize; the wheel turns five full turns plus the
// sector's angle in kSpinSeconds with a smooth ease and then runs the sector's RewardCallback (RewardCoins).
//
// Time: the last free spin is kept in the record ("FortuneWheelLastFreeTime", so it follows the account) and
// under the Prefs key LAST_FREE_TURN_TIME_NAME, both as decimal 100 ns ticks of local time since 0001-01-01
// (Clock::wallTicks). When the wheel wakes the record's time wins. A clock or time-zone change moves the
// next free spin with it; a clock turned back never makes the wait longer than one period.
//
// Coins go through the record (addCoinsRequest): the paid spin's price when it starts, the prize when it
// stops. The wheel's own counter (CurrentCoinsText) starts at the record's balance and counts along.
//
// Scene data: the sectors and settings below, the rotating Circle, the two spin buttons (both bound to
// TurnWheelButtonClick), the countdown's objects and the "+N"/"-N" flash DeltaCoinsText.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/fortune_wheel_sector.h"
#include "platform/engine/engine.h"

namespace td {

class FortuneWheelManager : public Component {
 public:
  static constexpr const char* LAST_FREE_TURN_TIME_NAME = "LastFreeTurnTimeTicks";
  static constexpr float kSpinSeconds = 4.0f;
  static constexpr int kFullTurnsDegrees = 1800;
  static constexpr float kDeltaShownSeconds = 1.0f;
  static constexpr float kCountSeconds = 0.5f;
  static constexpr const char* kReadyText = "Ready!";

  // --- settings (scene data)
  std::vector<FortuneWheelSector> Sectors;
  int TurnCost = 300;
  int TimerMaxHours = 0;
  int TimerMaxMinutes = 0;
  int TimerMaxSeconds = 10;
  bool IsPaidTurnEnabled = true;
  bool IsFreeTurnEnabled = true;

  // --- scene objects
  Ref<SceneObject> Circle;
  Ref<Button> FreeTurnButton, PaidTurnButton;
  Ref<SceneObject> FreeTurnIndicator, TimeToFreeTurnIndicator, NextTurnTimerWrapper;
  Ref<Text> NextFreeTurnTimerText, DeltaCoinsText, CurrentCoinsText;
  Ref<AudioSource> spinSound, prizeSound;  // optional

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

  // --- operations
  void TurnWheelButtonClick();
  void TurnWheelForFree() { TurnWheel(true); }
  void TurnWheelForCoins() { TurnWheel(false); }
  void RewardCoins(int awardCoins);
  void ResetTimer();

  // --- button presentation
  void ShowTurnButtons();
  void ShowFreeTurnButton();
  void ShowPaidTurnButton();
  void EnableFreeTurnButton() { EnableButton(FreeTurnButton.get()); }
  void DisableFreeTurnButton() { DisableButton(FreeTurnButton.get()); }
  void EnablePaidTurnButton() { EnableButton(PaidTurnButton.get()); }
  void DisablePaidTurnButton() { DisableButton(PaidTurnButton.get()); }
  static void EnableButton(Button* button);
  static void DisableButton(Button* button);

  // --- what the wheel is doing
  bool isSpinning() const { return _isStarted; }
  bool isFreeTurnAvailable() const { return _isFreeTurnAvailable; }
  int64_t nextFreeTurnTicks() const { return _nextFreeTurnTime; }
  // The sector the last spin chose (-1 before the first spin).
  int finalSectorIndex() const { return _finalSector; }
  int displayedCoins() const { return _currentCoinsAmount; }

  // The sector a draw of r (1..sum of weights - 1) picks, and sector i's angle, as the spin computes them.
  static int sectorForDraw(const std::vector<int>& weights, int r);
  static int sectorAngle(int sectorCount, int index);

 private:
  void TurnWheel(bool isFree);
  void SetNextFreeTime();
  void UpdateFreeTurnTimer();
  int64_t periodTicks() const;
  Routine HideCoinsDelta();
  Routine UpdateCoinsAmount();

  bool _isStarted = false;
  float _startAngle = 0, _finalAngle = 0;
  float _currentLerpRotationTime = 0;
  int _finalSector = -1;
  int _currentCoinsAmount = 1000, _previousCoinsAmount = 1000;
  int64_t _timerRemainingHours = 0, _timerRemainingMinutes = 0, _timerRemainingSeconds = 0;
  int64_t _nextFreeTurnTime = 0;  // local ticks
  bool _isFreeTurnAvailable = false;
  Ref<Text> timeToFreeText;
  RoutineId countRoutine_{}, hideRoutine_{};
};

}  // namespace td
