// FortuneWheelSector: one prize sector of the fortune wheel (scene data): its label on the wheel, the prize
// text it shows, its weight in the draw (a weight, not a percentage) and the actions run once when the wheel
// stops on it (the scene binds FortuneWheelManager::RewardCoins with the sector's coin amount).
#pragma once

#include <string>

#include "platform/engine/event.h"
#include "platform/engine/ref.h"
#include "platform/engine/widgets.h"

namespace td {

struct FortuneWheelSector {
  Ref<Text> ValueTextObject;      // optional; its text is set to RewardValue when the wheel wakes
  std::string RewardValue = "100";
  int Probability = 100;
  Event<> RewardCallback;
};

}  // namespace td
