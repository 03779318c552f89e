// UserDataWriter: where changes of the local player's data record go. The session layer (the backend
// login) provides one per App with App::provide<UserDataWriter>; it applies the changes to the loaded copy
// (MyPlayerData::replaceLoadedValue), mirrors the coin count into the leaderboard and sends the map to the
// backend. The data record itself stays free of the backend and of the session manager, which live above it.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace td {

class MyPlayerData;

class UserDataWriter {
 public:
  virtual ~UserDataWriter() = default;
  // `record` is the copy the changes belong to; `changes` are sent as they are, in key order.
  virtual void UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes) = 0;
  // The same, and `done` learns later (on the App's thread) whether the backend stored the changes, for the
  // few callers that must undo their local half when it did not (a purchase). A writer that cannot tell
  // (a test double keeping the changes locally) reports them stored.
  using WriteDone = std::function<void(bool stored)>;
  virtual void UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes,
                              WriteDone done) {
    UpdateUserData(record, changes);
    if (done) done(true);
  }
};

}  // namespace td
