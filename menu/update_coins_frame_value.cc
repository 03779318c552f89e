#include "menu/update_coins_frame_value.h"

#include "core/game_manager.h"
#include "menu/coins_format.h"

namespace td {

void UpdateCoinsFrameValue::Start() {
  if (!text) text = GetComponent<Text>();
  checkLater();
}

// A chain of delayed calls rather than a routine: a routine ends when its object is hidden and would not
// start again, freezing the label for good after the menu was covered once; delayed calls go on.
void UpdateCoinsFrameValue::checkLater() {
  Invoke("CheckAndUpdateValue", kPeriod, [this] {
    CheckAndUpdateValue();
    checkLater();
  });
}

void UpdateCoinsFrameValue::CheckAndUpdateValue() {
  const int coins = GameManager::Instance().myPlayerData.GetCoins();
  if (coins == currentValue) return;
  currentValue = coins;
  if (text) text->text = coins == 0 ? "0" : formatCoins(coins);
}

}  // namespace td
