/*
 * Fills one shop item from its pack number: it copies the shared emoji table, looks up the price,
 * builds the preview grid and lets showOwnedIf compare the item with the player's record.
 */
#include "menu/emoji_shop_controller.h"

#include "core/game_manager.h"
#include "core/static_game_variables_controller.h"
#include "core/static_strings.h"
#include "menu/coins_format.h"

namespace td {

void EmojiShopController::fillData(int packIndex) {
  if (auto* vars = StaticGameVariablesController::Find()) {
    emojiSprites = vars->emoji;
    emojiPerPack = vars->emojiPerPack;
    packsCount = vars->packsCount;
  }
  index = packIndex;
  // A bad index leaves before price, preview and owned state are touched.
  if (index < 0 || index >= static_cast<int>(StaticStrings::emojisPrices.size())) {
    app().log().error("The shop has no emoji pack " + std::to_string(index));
    return;
  }
  price = StaticStrings::emojisPrices[index];
  if (priceText) priceText->text = formatCoins(price);
  if (parent) {
    // Rows of kColumns pictures, centred in the container.
    constexpr int kColumns = 6;
    const float step = emojiSize.x + 6;
    // Rounds up: 12 pictures make 2 rows. With 48-wide pictures step is 54, so x runs from -135 to
    // 135 and y is 27, then -27.
    const int rows = (emojiPerPack + kColumns - 1) / kColumns;
    for (int k = 0; k < emojiPerPack; ++k) {
      const size_t at = static_cast<size_t>((index + 1) * emojiPerPack + k);
      SceneObject& picture = parent->AddChild("Emoji" + std::to_string(k));
      picture.rect().size = emojiSize;
      picture.rect().anchoredPosition = {step * (k % kColumns - (kColumns - 1) / 2.0f),
                                         step * ((rows - 1) / 2.0f - k / kColumns)};
      // A position past the end of the table gets an empty picture.
      picture.AddComponent<Image>(at < emojiSprites.size() ? emojiSprites[at] : Picture{});
    }
  }
  showOwnedIf(GameManager::Instance().myPlayerData.GetEmoji());
}

}  // namespace td
