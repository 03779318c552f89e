// Offline play: a match against bots on this device alone. No room is searched or created and nothing is
// sent; the device does itself what a public room's creator and master do — it draws the bot plan and the
// first seat, fills every opponent slot with a bot, and loads the match scene at once. The match itself is
// the ordinary one: the same rules of the chosen mode, the stake taken at the start, the same prizes and
// record writes for a two- or four-seat table.
//
// Called by the table buttons while GameManager::offlineMode is set (the main menu's "Play offline").
#pragma once

namespace td {

// `seats` 2 or 4 (other values are taken as 2); `stake` in coins. Does nothing when the match scene was
// already asked for.
void startOfflineMatch(int seats, int stake);

}  // namespace td
