// PlayerDataWriter: the App's UserDataWriter — where every change of the local player's data record goes.
// UpdateUserData(record, changes):
//   1. when `record` is loaded, for each change in key order: log "SAVE: <key>"; when the record already
//      holds the key, log "AA" and replace the value locally (keys it lacks are not added locally);
//   2. send the whole map to the backend with public permission ("Data updated successfull " /
//      "Data updated error <message>"); no retry, the local copy keeps the new values either way;
//   3. when a "Coins" change was applied locally, mirror the new coin count into the leaderboard statistic
//      (UpdatePlayerLeaderboard), after the record write was sent.
// So before the record is loaded, writes go only to the backend and appear locally after the next load.
// The session manager provides one per App (App::provide<UserDataWriter>); it holds no session state, so it
// outlives any one session manager.
#pragma once

#include <map>
#include <string>

#include "core/user_data_writer.h"

namespace td {

class App;

class PlayerDataWriter : public UserDataWriter {
 public:
  explicit PlayerDataWriter(App& app) : app_(app) {}
  void UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes) override;
  void UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes,
                      WriteDone done) override;

 private:
  App& app_;
};

// Writes `changes` to the current App's local player record (GameManager::myPlayerData) through the App's
// UserDataWriter, as MyPlayerData.UpdateUserData does for the local player; `done`, when given, learns
// whether the backend stored them.
void UpdateUserData(const std::map<std::string, std::string>& changes, UserDataWriter::WriteDone done = {});

// addCoinsRequest of the current App's local player: writes "Coins" = GetCoins() + count (negative for
// purchases), kept within the 32-bit range. Refused (false, logged "addCoinsRequest refused: ...") while the
// record is not loaded: "0 + count" would replace the balance the backend holds.
bool addCoinsRequest(int count);
// The local record is loaded; otherwise logs "<operation> refused: the player's record is not loaded yet".
bool recordLoadedFor(const char* operation);

// The coins statistic of the current App's local player: StaticStrings::leaderboardName = GetCoins().
// "Leaderboard update Complete" / "Leaderboard Error: <message>".
void UpdatePlayerLeaderboard();

// Makes sure the current App has a UserDataWriter (a PlayerDataWriter unless one was provided).
void ensurePlayerDataWriter(App& app);

}  // namespace td
