// The values the backend hands back: login results, player data records, leaderboard entries and friends.
// Shared by the backend (server/) and the client-side BackendService interface (platform/services).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace td {

struct LoginResult {
  std::string playerId;       // the account's public id (also its nick name in rooms and chat user id)
  bool newlyCreated = false;  // this login created the account
  std::string sessionTicket;  // secret: authenticates the following calls; never logged or shown
};

// One value of a player's data record.
struct UserDataRecord {
  std::string value;
  bool isPublic = true;
};
using UserData = std::map<std::string, UserDataRecord>;

enum class UserDataPermission {
  Public,   // readable by every player (what the game writes)
  Private,  // readable by the owner only
};

struct StatisticUpdate {
  std::string statisticName;
  int32_t value = 0;
};

struct LeaderboardEntry {
  std::string playerId;
  std::string displayName;
  int position = 0;  // from 0, in rank order
  int32_t value = 0;
};

struct FriendInfo {
  std::string playerId;
  std::string displayName;
};

}  // namespace td
