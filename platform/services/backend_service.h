// BackendService: the game backend as the game calls it — accounts, the player's data record, statistics
// and leaderboards, friends and the room-service token. Every call takes a success and an error callback;
// exactly one of them runs later, on the calling App's thread between frames. Errors carry a message and
// details (ServiceError), which callers log or show.
//
// The binding keeps the session of the last successful login and sends it with every later call; the
// LoginResult handed to the game never contains it (sessionTicket is empty), so it cannot end up in a log.
// Logins take the title explicitly; an empty title means the one given to setTitleId.
//
// Methods are virtual with a default answer ("not available", see service_callbacks.h) so that a test double
// overrides only what its test needs. Bindings: InProcessBackendService (the server/ backend in this process).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/services/service_callbacks.h"
#include "contract/backend_types.h"

namespace td {

class BackendService {
 public:
  virtual ~BackendService() = default;

  virtual void setTitleId(const std::string& titleId) { titleId_ = titleId; }
  const std::string& titleId() const { return titleId_; }

  // --- Logins: player id and whether the account was newly created ---
  virtual void loginWithCustomId(const std::string& titleId, const std::string& customId, bool createAccount,
                                 ResultCallback<LoginResult> onSuccess, ErrorCallback onError);
  virtual void loginWithEmail(const std::string& titleId, const std::string& email, const std::string& password,
                              ResultCallback<LoginResult> onSuccess, ErrorCallback onError);
  virtual void loginWithSocialToken(const std::string& titleId, const std::string& accessToken, bool createAccount,
                                    ResultCallback<LoginResult> onSuccess, ErrorCallback onError);
  // A new e-mail account (signed in at once); no user name is required.
  virtual void registerUser(const std::string& titleId, const std::string& email, const std::string& password,
                            ResultCallback<LoginResult> onSuccess, ErrorCallback onError);
  // Error when no account has that address.
  virtual void sendRecoveryEmail(const std::string& titleId, const std::string& email, DoneCallback onSuccess,
                                 ErrorCallback onError);
  virtual void linkSocialAccount(const std::string& accessToken, bool force, DoneCallback onSuccess,
                                 ErrorCallback onError);

  // --- Calls of the signed-in player ---
  // Answers the stored name.
  virtual void updateDisplayName(const std::string& displayName, ResultCallback<std::string> onSuccess,
                                 ErrorCallback onError);
  // Any player's record; keys never written are absent. Private values only for the owner.
  virtual void getUserData(const std::string& playerId, ResultCallback<UserData> onSuccess, ErrorCallback onError);
  // Writes the signed-in player's own record.
  virtual void updateUserData(const std::map<std::string, std::string>& data, UserDataPermission permission,
                              DoneCallback onSuccess, ErrorCallback onError);
  virtual void updateStatistics(const std::vector<StatisticUpdate>& statistics, DoneCallback onSuccess,
                                ErrorCallback onError);
  // Entries in rank order, positions from 0.
  virtual void getLeaderboard(const std::string& statisticName, int maxResultsCount,
                              ResultCallback<std::vector<LeaderboardEntry>> onSuccess, ErrorCallback onError);
  // The same, centred on the signed-in player; with count 1 only the player's own entry.
  virtual void getLeaderboardAroundPlayer(const std::string& statisticName, int maxResultsCount,
                                          ResultCallback<std::vector<LeaderboardEntry>> onSuccess,
                                          ErrorCallback onError);
  virtual void getFriendsList(bool includeSocialFriends, ResultCallback<std::vector<FriendInfo>> onSuccess,
                              ErrorCallback onError);
  virtual void addFriend(const std::string& friendPlayerId, DoneCallback onSuccess, ErrorCallback onError);
  virtual void removeFriend(const std::string& friendPlayerId, DoneCallback onSuccess, ErrorCallback onError);
  // A token for the room and chat services, bound to the signed-in player. Secret: never log it.
  virtual void getRoomServiceToken(const std::string& appId, ResultCallback<std::string> onSuccess,
                                   ErrorCallback onError);

  // The player id of the last successful login; empty before.
  virtual std::string loggedInPlayerId() const { return {}; }

 private:
  std::string titleId_;
};

}  // namespace td
