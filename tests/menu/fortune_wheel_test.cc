// The fortune wheel: its prize table and angles, the free-spin period across a restart and clock changes,
// paid spins, and the coins a spin writes to the record.
#include <gtest/gtest.h>

#include "menu/coins_format.h"
#include "menu/fortune_wheel_manager.h"
#include "menu_fixture.h"

namespace td {
namespace {

using namespace menu_test;

constexpr int64_t kSecond = 10000000;
constexpr int64_t kHour = 3600 * kSecond;
// 2026-03-01 10:00 local time, in ticks.
constexpr int64_t kTenOClock = 638761716000000000LL + 10 * kHour;

TEST(FortuneWheelTable, DrawPicksTheFirstSectorWhoseRunningTotalReachesTheDraw) {
  const std::vector<int> eight(8, 100);
  struct Case {
    std::vector<int> weights;
    int r, sector;
  } cases[] = {
      {eight, 1, 0},   {eight, 100, 0}, {eight, 101, 1}, {eight, 700, 6},
      {eight, 701, 7}, {eight, 799, 7}, {{1}, 1, 0},     {{50, 0, 50}, 51, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(FortuneWheelManager::sectorForDraw(c.weights, c.r), c.sector) << c.r;
  // Every r from 1 to 799: sector 7 wins 99 of them, every other sector 100.
  std::vector<int> wins(8);
  for (int r = 1; r <= 799; ++r) ++wins[FortuneWheelManager::sectorForDraw(eight, r)];
  EXPECT_EQ(wins, (std::vector<int>{100, 100, 100, 100, 100, 100, 100, 99}));
}

TEST(FortuneWheelTable, SectorAnglesAreWholeDivisionsOfAFullTurn) {
  std::vector<int> seven;
  for (int i = 0; i < 7; ++i) seven.push_back(FortuneWheelManager::sectorAngle(7, i));
  EXPECT_EQ(seven, (std::vector<int>{51, 102, 153, 204, 255, 306, 357}));
  EXPECT_EQ(FortuneWheelManager::sectorAngle(8, 7), 360);
}

class FortuneWheelTest : public ::testing::Test {
 protected:
  std::unique_ptr<MenuDevice> device;
  testing::TempDir dir;
  FortuneWheelManager* wheel = nullptr;
  Button *freeButton = nullptr, *paidButton = nullptr;
  Text *timerText = nullptr, *coinsText = nullptr;
  SceneObject* circle = nullptr;

  void start(const Changes& record, int64_t wallTicks, int periodHours = 24) {
    wheel = nullptr;
    device.reset();
    device = std::make_unique<MenuDevice>(record, dir.path());
    device->app.clock().setWallTicks(wallTicks);
    App::Scope scope(device->app);
    SceneObject& root = device->app.scenes().CreateRoot("Wheel");
    root.SetActive(false);
    auto& w = root.AddComponent<FortuneWheelManager>();
    w.TimerMaxHours = periodHours;
    w.TimerMaxSeconds = 0;
    circle = &root.AddChild("Circle");
    w.Circle = circle;
    freeButton = &root.AddChild("Free").AddComponent<Button>();
    freeButton->gameObject().AddComponent<Image>();
    paidButton = &root.AddChild("Paid").AddComponent<Button>();
    paidButton->gameObject().AddComponent<Image>();
    w.FreeTurnButton = freeButton;
    w.PaidTurnButton = paidButton;
    for (Button* b : {freeButton, paidButton}) b->onClick.AddListener([ww = &w] { ww->TurnWheelButtonClick(); });
    timerText = &root.AddChild("Timer").AddComponent<Text>();
    w.NextFreeTurnTimerText = timerText;
    coinsText = &root.AddChild("Coins").AddComponent<Text>();
    w.CurrentCoinsText = coinsText;
    w.DeltaCoinsText = &root.AddChild("Delta").AddComponent<Text>();
    for (int prize : {50, 100, 150, 200}) {
      FortuneWheelSector s;
      s.RewardCallback.AddListener([ww = &w, prize] { ww->RewardCoins(prize); });
      w.Sectors.push_back(std::move(s));
    }
    wheel = &w;
    root.SetActive(true);  // the wheel wakes when it is first shown
    device->tick(2 * kFrame);  // the countdown, then the buttons for it
  }
  int64_t storedTime() { return std::stoll(device->app.prefs().GetString("LastFreeTurnTimeTicks", "0")); }
  void spinToTheEnd() { device->tick(FortuneWheelManager::kSpinSeconds + 1); }
  int prizeOfLastSpin() { return (wheel->finalSectorIndex() + 1) * 50; }
};

TEST_F(FortuneWheelTest, ANewAccountWaitsOnePeriodAndTheRecordKeepsTheTime) {
  start({{"Coins", "5000"}}, kTenOClock);
  // The record had no time: the wake-up wrote the current time there and locally.
  EXPECT_EQ(device->backend->stored["FortuneWheelLastFreeTime"], std::to_string(kTenOClock));
  EXPECT_EQ(storedTime(), kTenOClock);
  EXPECT_FALSE(wheel->isFreeTurnAvailable());
  EXPECT_EQ(timerText->text, "23:59:59");
  EXPECT_TRUE(paidButton->gameObject().activeSelf());
  EXPECT_FALSE(freeButton->gameObject().activeSelf());
  EXPECT_EQ(coinsText->text, "5 000");
}

TEST_F(FortuneWheelTest, AFreeSpinTakenAtTenIsDueAtTenTheNextDayAcrossARestart) {
  const Changes record{{"Coins", "5000"}, {"FortuneWheelLastFreeTime", std::to_string(kTenOClock - 25 * kHour)}};
  start(record, kTenOClock);
  ASSERT_TRUE(wheel->isFreeTurnAvailable());
  EXPECT_EQ(timerText->text, "Ready!");
  EXPECT_TRUE(freeButton->gameObject().activeSelf());
  {
    App::Scope scope(device->app);
    freeButton->Click();
  }
  EXPECT_FALSE(wheel->isFreeTurnAvailable());  // at once
  spinToTheEnd();
  const int prize = prizeOfLastSpin();
  EXPECT_EQ(device->backend->stored["Coins"], std::to_string(5000 + prize));
  EXPECT_EQ(device->local("Coins"), std::to_string(5000 + prize));
  EXPECT_EQ(coinsText->text, formatCoins(5000 + prize));
  const std::string taken = device->backend->stored["FortuneWheelLastFreeTime"];
  EXPECT_NEAR(std::stoll(taken), kTenOClock, 2 * kSecond);

  // The game starts again later that day, with the record the backend kept.
  Changes kept = device->backend->stored;
  start(kept, kTenOClock + 14 * kHour);
  EXPECT_FALSE(wheel->isFreeTurnAvailable());
  EXPECT_EQ(timerText->text.substr(0, 5), "10:00");
  start(kept, std::stoll(taken) + 24 * kHour - 2 * kSecond);
  EXPECT_FALSE(wheel->isFreeTurnAvailable());
  device->tick(2.1);
  EXPECT_TRUE(wheel->isFreeTurnAvailable());
}

TEST_F(FortuneWheelTest, ClockChangesMoveTheNextFreeSpinButNeverBeyondOnePeriod) {
  const Changes record{{"Coins", "5000"}, {"FortuneWheelLastFreeTime", std::to_string(kTenOClock)}};
  start(record, kTenOClock + 12 * kHour);
  EXPECT_EQ(timerText->text, "11:59:59");  // two frames later
  // The device's clock (or time zone) moves forward three hours: three hours less to wait.
  device->app.clock().setWallTicks(kTenOClock + 15 * kHour);
  device->tick();
  EXPECT_EQ(timerText->text.substr(0, 5), "08:59");
  // Forward past the due time: the free spin is there.
  device->app.clock().setWallTicks(kTenOClock + 30 * kHour);
  device->tick();
  EXPECT_TRUE(wheel->isFreeTurnAvailable());
  // A clock turned back by days before the spin was due waits at most one period, never days.
  start(record, kTenOClock - 72 * kHour);
  EXPECT_EQ(timerText->text.substr(0, 5), "23:59");
  EXPECT_FALSE(wheel->isFreeTurnAvailable());
  device->tick(1.0);
  EXPECT_EQ(timerText->text.substr(0, 8), "23:59:58");  // and it counts down
  // One day and half a second to wait (the clock turned back just after the spin) is not "due": the days count.
  start(record, kTenOClock + 24 * kHour - 24 * kHour - kSecond / 2);
  EXPECT_FALSE(wheel->isFreeTurnAvailable());
}

TEST_F(FortuneWheelTest, PaidSpinChargesAndPaysThroughTheRecordAndWaitsWhileSpinning) {
  const Changes record{{"Coins", "300"}, {"FortuneWheelLastFreeTime", std::to_string(kTenOClock)}};
  start(record, kTenOClock + kHour);
  ASSERT_FALSE(wheel->isFreeTurnAvailable());
  EXPECT_TRUE(paidButton->interactable);
  {
    App::Scope scope(device->app);
    paidButton->Click();
  }
  EXPECT_EQ(device->local("Coins"), "0");
  device->tick(0.5);
  EXPECT_TRUE(wheel->isSpinning());
  EXPECT_NE(circle->rect().rotation, 0.0f);
  EXPECT_FALSE(paidButton->interactable);  // spinning
  EXPECT_EQ(paidButton->GetComponent<Image>()->color.a, 0.5f);
  spinToTheEnd();
  EXPECT_FALSE(wheel->isSpinning());
  const int prize = prizeOfLastSpin();
  EXPECT_EQ(device->backend->stored["Coins"], std::to_string(prize));
  EXPECT_FLOAT_EQ(circle->rect().rotation, 1800.0f + 90.0f * (wheel->finalSectorIndex() + 1));
  // Now 50 to 200 coins: below the price, the paid button stays disabled and a click does nothing.
  EXPECT_FALSE(paidButton->interactable);
  const size_t writes = device->backend->writes.size();
  {
    App::Scope scope(device->app);
    wheel->TurnWheelButtonClick();
  }
  EXPECT_FALSE(wheel->isSpinning());
  EXPECT_EQ(device->backend->writes.size(), writes);
}

TEST_F(FortuneWheelTest, ResetTimerForgetsTheLocalTime) {
  start({{"Coins", "5000"}}, kTenOClock);
  App::Scope scope(device->app);
  wheel->ResetTimer();
  EXPECT_FALSE(device->app.prefs().HasKey("LastFreeTurnTimeTicks"));
}

}  // namespace
}  // namespace td
