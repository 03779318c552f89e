/*
 * Fills one chat pack item from the parallel price, name and phrase tables, all read at the same
 * index, and then lets the base class show whether the player's record already holds the pack.
 */
#include "menu/chat_shop_controller.h"

#include "core/game_manager.h"
#include "core/static_strings.h"
#include "menu/coins_format.h"

namespace td {

void ChatShopController::fillData(int packIndex) {
  index = packIndex;
  // The check is made against the price table alone, so the name and phrase tables must be at
  // least as long.
  if (index < 0 || index >= static_cast<int>(StaticStrings::chatPrices.size())) {
    app().log().error("The shop has no chat pack " + std::to_string(index));
    return;
  }
  price = StaticStrings::chatPrices[index];
  if (priceText) priceText->text = formatCoins(price);
  if (chatName) chatName->text = StaticStrings::chatNames[index];
  const auto& phrases = StaticStrings::chatMessagesExtended[index];
  const int shown = static_cast<int>(phrases.size());
  for (int k = 0; k < static_cast<int>(bubbles.size()); ++k) {
    SceneObject* bubble = bubbles[k].get();
    if (!bubble) continue;
    // With 6 phrases and 8 bubbles, the last two are hidden; phrases beyond the last bubble are
    // not shown.
    if (k < shown) {
      if (!bubble->children().empty())
        if (auto* t = bubble->children().front()->GetComponent<Text>()) t->text = phrases[k];
      bubble->SetActive(true);
    } else {
      bubble->SetActive(false);
    }
  }
  showOwnedIf(GameManager::Instance().myPlayerData.GetChats());
}

}  // namespace td
