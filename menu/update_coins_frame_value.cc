#include "menu/update_coins_frame_value.h"

#include "core/game_manager.h"
#include "menu/coins_format.h"

namespace td {

void UpdateCoinsFrameValue::Start() {
  if (!text) text = GetComponent<Text>();
  StartCoroutine(follow());
}

Routine UpdateCoinsFrameValue::follow() {
  for (;;) {
    co_await WaitForSeconds{kPeriod};
    CheckAndUpdateValue();
  }
}

void UpdateCoinsFrameValue::CheckAndUpdateValue() {
  const int coins = GameManager::Instance().myPlayerData.GetCoins();
  if (coins == currentValue) return;
  currentValue = coins;
  if (text) text->text = coins == 0 ? "0" : formatCoins(coins);
}

}  // namespace td
