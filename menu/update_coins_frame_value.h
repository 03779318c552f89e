// UpdateCoinsFrameValue: a coins label that follows the local player's balance. From its start it checks
// the record every 0.2 seconds (the first check 0.2 seconds after the start), hidden or shown, and rewrites
// the label when the coins changed: "0" for none, otherwise the amount in the grouped form of formatCoins ("5 000").
#pragma once

#include "platform/engine/engine.h"

namespace td {

class UpdateCoinsFrameValue : public Component {
 public:
  static constexpr float kPeriod = 0.2f;

  int currentValue = 0;  // the amount last shown
  Ref<Text> text;        // the label; its own object's Text when not set

  void Start() override;
  void CheckAndUpdateValue();

 private:
  void checkLater();
};

}  // namespace td
