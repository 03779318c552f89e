// A purchase of a chat or emoji pack with coins, made so that it never loses coins and never grants a pack
// without paying:
//   - the new balance and the new pack list go to the backend as ONE record write, so the backend stores
//     both or neither (a write that fails, or a game closed before the write left, changes nothing there);
//   - when the backend answers that it did not store the write, the local copy is put back: the price is
//     added back to the coins as they are now (other coin changes made meanwhile stay), one item of the pack
//     leaves the list, and both values are written again so that the backend agrees with the device even if
//     the failed write had in fact reached it.
// The caller checks nothing itself: a balance below the price or a record not loaded refuses the purchase.
#pragma once

#include <functional>

namespace td {

enum class PackKind {
  Chat,   // record key "Chats", prices StaticStrings::chatPrices
  Emoji,  // record key "Emoji", prices StaticStrings::emojisPrices
};

enum class PurchaseStart {
  Sent,            // coins taken and pack recorded locally, the write is on its way
  NotEnoughCoins,  // nothing changed
  NoRecord,        // the record is not loaded yet: nothing changed (logged)
};

// Buys pack `index` of `kind` for `price` coins for the current App's local player. `undone` runs when the
// backend did not store the purchase, after the local copy was put back.
PurchaseStart purchasePack(PackKind kind, int index, int price, std::function<void()> undone);

}  // namespace td
