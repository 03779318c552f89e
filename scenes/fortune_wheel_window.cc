// The fortune wheel window of the menu scene.
#include <fmt/format.h>

#include <cmath>

#include "menu/coins_format.h"
#include "menu/fortune_wheel_manager.h"
#include "menu/update_coins_frame_value.h"
#include "menu/window_transition_controller.h"
#include "platform/engine/app.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/scene_object.h"
#include "platform/render/sound_names.h"
#include "scenes/fortune_wheel_window.h"
#include "scenes/menu_windows.h"
#include "scenes/ui_builders.h"

namespace td {

using namespace ui;

namespace {

constexpr float kWheelSize = 520;
const Color kSectorColors[] = {Color::rgb(0xe84a5f), Color::rgb(0xffc04a), Color::rgb(0x2a9d8f),
                               Color::rgb(0x4a7bd0)};

}  // namespace

SceneObject& buildFortuneWheelWindow(App& app) {
  SceneObject* panel = nullptr;
  SceneObject& root = window(app, "FortuneWheel", {680, 1160}, &panel);
  root.AddComponent<WindowTransitionController>();
  auto& wheel = root.AddComponent<FortuneWheelManager>();
  wheel.TimerMaxHours = kWheelPeriodHours;
  wheel.TimerMaxMinutes = 0;
  wheel.TimerMaxSeconds = 0;
  label(*panel, "Title", "Fortune Wheel", {0, 510}, 48).bold = true;

  SceneObject& coins = child(*panel, "Coins", {0, 420}, {240, 70});
  picture(coins, "coins_tab").cornerRadius = 35;
  picture(child(coins, "CoinIcon", {-85, 0}, {50, 50}), "coin");
  wheel.CurrentCoinsText = &label(coins, "CoinsText", "0", {20, 0}, 32, {170, 60});
  Text& delta = label(*panel, "DeltaCoinsText", "", {200, 420}, 34, {160, 60});
  delta.color = kHintColor;
  delta.bold = true;
  wheel.DeltaCoinsText = &delta;

  // The wheel: one wedge per sector (a radial part of a disc) and its prize label. Sector i's angle is
  // a = 360 / n * (i + 1) degrees; the wheel stops turned by a, which brings the sector to the pointer at
  // the top, so the sector sits a degrees clockwise from the top.
  SceneObject& disc = child(*panel, "Wheel", {0, 80}, {kWheelSize, kWheelSize});
  picture(disc, "circle", Color::rgb(0xffffff));
  wheel.Circle = &disc;
  const int n = static_cast<int>(std::size(kWheelPrizes));
  const float width = 360.0f / n;
  for (int i = 0; i < n; ++i) {
    const float at = static_cast<float>(FortuneWheelManager::sectorAngle(n, i));
    SceneObject& wedge = child(disc, fmt::format("Sector{}", i), {0, 0}, {kWheelSize - 16, kWheelSize - 16});
    Image& image = picture(wedge, "circle", kSectorColors[i % std::size(kSectorColors)]);
    image.filled = true;
    image.fillAmount = 1.0f / n;
    image.raycastTarget = false;
    wedge.rect().rotation = -(at - width / 2);  // the fill sweeps clockwise from the top
    const float rad = (90.0f - at) * 3.14159265f / 180.0f;
    const float r = kWheelSize * 0.33f;
    Text& text = label(disc, fmt::format("Label{}", i), "", {r * std::cos(rad), r * std::sin(rad)}, 34, {150, 50});
    text.bold = true;
    text.gameObject().rect().rotation = -at;
    FortuneWheelSector sector;
    sector.ValueTextObject = &text;
    sector.RewardValue = formatCoins(kWheelPrizes[i]);
    sector.Probability = 100;
    wheel.Sectors.push_back(std::move(sector));
  }
  // Bound after the sectors moved into place: each pays its own prize.
  for (int i = 0; i < n; ++i)
    wheel.Sectors[i].RewardCallback.AddListener([w = &wheel, prize = kWheelPrizes[i]] { w->RewardCoins(prize); });
  picture(child(disc, "Hub", {0, 0}, {90, 90}), "coin");
  picture(child(*panel, "Pointer", {0, 80 + kWheelSize / 2 + 10}, {70, 70}), "arrow");

  SceneObject& timer = child(*panel, "TimerWrapper", {0, -260}, {560, 60});
  wheel.NextTurnTimerWrapper = &timer;
  SceneObject& ready = child(timer, "FreeTurnIndicator", {0, 0}, {560, 60});
  ready.AddComponent<Text>("Free spin ready!", 32).color = kHintColor;
  ready.SetActive(false);
  wheel.FreeTurnIndicator = &ready;
  SceneObject& wait = child(timer, "TimeToFreeTurn", {0, 0}, {560, 60});
  // The indicator's first child carries the time (the wheel takes its Text), its caption comes after.
  label(wait, "Text", "", {150, 0}, 32, {180, 60});
  label(wait, "Label", "Next free spin in", {-80, 0}, 30, {320, 60});
  wheel.TimeToFreeTurnIndicator = &wait;

  // The paid button lies under the free one: the free one is shown on top while a free spin is due.
  FortuneWheelManager* w = &wheel;
  Button& paid = button(*panel, "PaidTurnButton", fmt::format("Spin for {}", formatCoins(wheel.TurnCost)), {0, -370},
                        [w] { w->TurnWheelButtonClick(); }, {420, 100}, "button_yellow");
  wheel.PaidTurnButton = &paid;
  Button& free = button(*panel, "FreeTurnButton", "Free Spin", {0, -370}, [w] { w->TurnWheelButtonClick(); },
                        {420, 100}, "button_green");
  wheel.FreeTurnButton = &free;
  wheel.NextFreeTurnTimerText = &label(*panel, "NextFreeTurnTimerText", "", {0, -465}, 28);
  label(*panel, "PriceText", "A free spin every day", {0, -510}, 24);

  wheel.spinSound = &child(root, "SpinSound", {0, 0}, {0, 0}).AddComponent<AudioSource>(sound::kSpin);
  wheel.prizeSound = &child(root, "PrizeSound", {0, 0}, {0, 0}).AddComponent<AudioSource>(sound::kCoins);
  SceneObject* self = &root;
  closeButton(*panel, {290, 530}, [self] {
    if (auto* t = self->GetComponent<WindowTransitionController>()) t->HideScreen();
  });
  return root;
}

}  // namespace td
