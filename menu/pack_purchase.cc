/*
 * Takes the price and adds the pack in one record update, then waits for the backend's answer in a
 * callback. A refusal leads to undoPurchase, which works from the record as it is by then, not
 * from a saved copy.
 */
#include "menu/pack_purchase.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "core/game_manager.h"
#include "online/player_data_writer.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"

namespace td {

namespace {

const std::string& listKey(PackKind kind) {
  return kind == PackKind::Chat ? MyPlayerData::ChatsKey : MyPlayerData::EmojiKey;
}

std::string currentList(const MyPlayerData& record, PackKind kind) {
  return kind == PackKind::Chat ? record.GetChats() : record.GetEmoji();
}

// The list without its last item of pack `index`.
std::string withoutLastItem(const std::string& list, int index) {
  // Searching from the end removes a single occurrence, so an equal item bought earlier stays in
  // the list.
  const std::string item = MyPlayerData::packItem(index);
  const size_t at = list.rfind(item);
  if (at == std::string::npos) return list;
  return list.substr(0, at) + list.substr(at + item.size());
}

void undoPurchase(App& app, PackKind kind, int index, int price, const std::function<void()>& undone) {
  // The answer arrives later, so the app that made the purchase is made current again before its
  // record is looked up.
  App::Scope scope(app);
  MyPlayerData& record = GameManager::Instance().myPlayerData;
  app.log().error("The purchase of pack " + std::to_string(index) + " was not stored; the coins are given back");
  if (record.loaded()) {
    // The sum is taken in 64 bits and capped: 2147483600 coins plus a price of 100 gives
    // 2147483647 instead of overflowing.
    const std::map<std::string, std::string> back{
        {MyPlayerData::CoinsKey, std::to_string(std::min<int64_t>(int64_t{record.GetCoins()} + price, INT32_MAX))},
        {listKey(kind), withoutLastItem(currentList(record, kind), index)}};
    UpdateUserData(back);
  }
  if (undone) undone();
}

}  // namespace

PurchaseStart purchasePack(PackKind kind, int index, int price, std::function<void()> undone) {
  App& app = App::current();
  MyPlayerData& record = GameManager::Instance().myPlayerData;
  if (!recordLoadedFor("The purchase")) return PurchaseStart::NoRecord;
  const int coins = record.GetCoins();
  // A balance equal to the price is enough and leaves 0 coins.
  if (coins < price) return PurchaseStart::NotEnoughCoins;
  const std::map<std::string, std::string> changes{
      {MyPlayerData::CoinsKey, std::to_string(coins - price)},
      {listKey(kind), currentList(record, kind) + MyPlayerData::packItem(index)}};
  App* appPtr = &app;
  UpdateUserData(changes, [appPtr, kind, index, price, undone = std::move(undone)](bool stored) {
    if (!stored) undoPurchase(*appPtr, kind, index, price, undone);
  });
  return PurchaseStart::Sent;
}

}  // namespace td
