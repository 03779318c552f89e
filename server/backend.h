// The game backend: accounts (guest custom id, e-mail and password, social token), sessions, display names,
// per-player data records, statistics and leaderboards, friends, room-service tokens and password recovery.
// Transport-free: calls in, Result out, usable in-process or behind a network front.
//
// Security contract:
//  - every call after a login carries the session ticket that login returned; a record, statistic, friend
//    or token call acts only for the session's own account (a record is written only by its owner);
//  - passwords are argon2id hashes (cost: BackendSettings::passwordHash); tickets, tokens and recovery codes
//    are stored as digests; none of them ever appears in an error text;
//  - repeated failed e-mail logins are slowed down (LoginThrottle);
//  - every text is bounded (BackendLimits) and checked for valid UTF-8.
// Recovery mails never leave the machine: they go to the store's outbox, which the operator reads.
//
// Thread-safe: state lives in the store and in internally locked parts; password hashing runs without any
// lock held, so a slow hash never stalls other players' calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/access_token_verifier.h"
#include "contract/backend_types.h"
#include "server/credential_registry.h"
#include "server/leaderboards.h"
#include "server/login_throttle.h"
#include "server/password_hasher.h"
#include "server/service_clock.h"
#include "contract/service_result.h"
#include "server/store.h"

namespace td {

class SocialTokenVerifier;

struct BackendLimits {
  std::size_t maxCustomIdBytes = 128;
  std::size_t maxEmailBytes = 254;
  std::size_t minPasswordBytes = 6;
  std::size_t maxPasswordBytes = 256;
  std::size_t maxDisplayNameBytes = 64;
  std::size_t maxKeyBytes = 64;       // record key
  std::size_t maxValueBytes = 10000;  // record value
  std::size_t maxKeysPerUpdate = 50;
  std::size_t maxKeysPerPlayer = 300;
  std::size_t maxStatisticNameBytes = 64;
  std::size_t maxStatisticsPerUpdate = 25;
  std::size_t maxStatistics = 64;  // distinct statistic names in the whole backend
  std::size_t maxLeaderboardCount = 100;
  std::size_t maxFriends = 500;
  std::size_t maxAppIdBytes = 64;
};

struct BackendSettings {
  std::string titleId;    // logins must name this title; empty accepts any
  std::string roomAppId;  // room-service tokens only for this application id; empty accepts any
  PasswordHashSettings passwordHash = PasswordHashSettings::interactive();
  int64_t sessionLifetimeMs = 24LL * 3600 * 1000;
  int64_t roomTokenLifetimeMs = 24LL * 3600 * 1000;
  int64_t recoveryCodeLifetimeMs = 3600LL * 1000;
  LoginThrottleSettings loginThrottle;
  BackendLimits limits;
  // Where a new account's player id (16 upper-case hex digits) comes from: the system's generator unless set.
  // The simulator sets a seeded source, so that the accounts of a run, and the seats they sort into, are the
  // same in every run.
  std::function<std::string()> newPlayerId;
};

class Backend final : public AccessTokenVerifier {
 public:
  // Rebuilds the leaderboards from the store. `clock` and `social` must outlive the backend; `social` may be
  // null (social logins then fail with NotConfigured).
  Backend(Store& store, BackendSettings settings, const ServiceClock& clock, SocialTokenVerifier* social = nullptr);
  ~Backend() override;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // --- Logins (no session needed); each returns a new session ticket ---
  Result<LoginResult> loginWithCustomId(std::string_view titleId, std::string_view customId, bool createAccount);
  Result<LoginResult> loginWithEmail(std::string_view titleId, std::string_view email, std::string_view password);
  Result<LoginResult> loginWithSocialToken(std::string_view titleId, std::string_view accessToken, bool createAccount);
  Result<LoginResult> registerUser(std::string_view titleId, std::string_view email, std::string_view password);
  // Puts a recovery code into the outbox for the account with that address; an unknown address is answered
  // alike (its mail says that no account uses it), so the answer tells nobody which addresses have accounts.
  Result<> sendRecoveryEmail(std::string_view titleId, std::string_view email);
  // Completes a recovery: sets the new password and withdraws the code and every session and room token of
  // the account (those opened with the old password included).
  Result<> resetPasswordWithCode(std::string_view code, std::string_view newPassword);

  // --- Calls of a signed-in session ---
  Result<> linkSocialAccount(std::string_view session, std::string_view accessToken, bool force);
  Result<std::string> updateDisplayName(std::string_view session, std::string_view name);
  Result<UserData> getUserData(std::string_view session, std::string_view playerId);
  Result<> updateUserData(std::string_view session, const std::map<std::string, std::string>& data,
                          UserDataPermission permission);
  Result<> updateStatistics(std::string_view session, const std::vector<StatisticUpdate>& statistics);
  Result<std::vector<LeaderboardEntry>> getLeaderboard(std::string_view session, std::string_view statistic,
                                                       int maxCount);
  Result<std::vector<LeaderboardEntry>> getLeaderboardAroundPlayer(std::string_view session, std::string_view statistic,
                                                                   int maxCount);
  // Friends of the session's account in the order they were added. Social-network friends are not merged in
  // yet: there is no social graph behind the backend.
  Result<std::vector<FriendInfo>> getFriendsList(std::string_view session, bool includeSocialFriends);
  Result<> addFriend(std::string_view session, std::string_view friendPlayerId);
  Result<> removeFriend(std::string_view session, std::string_view friendPlayerId);
  Result<std::string> getRoomServiceToken(std::string_view session, std::string_view appId);
  // Sets a new password after checking the current one (slowed down after failures, as a login is) and
  // withdraws every other session, every room token and recovery code of the account; the calling session
  // stays. Accounts without a password (guests, social logins) are refused.
  Result<> changePassword(std::string_view session, std::string_view currentPassword, std::string_view newPassword);
  // Ends the account's sessions and room tokens, this one's and those of its other devices, on every node.
  Result<> signOut(std::string_view session);

  // AccessTokenVerifier: a room-service token issued to exactly this player id (for `appId` when given),
  // unexpired.
  bool verifyAccessToken(std::string_view userId, std::string_view token, std::string_view appId) override;

  // The operator's view of the mails that would have been sent.
  std::vector<OutboxMessage> outbox();

  const BackendSettings& settings() const { return settings_; }
  // The ranks, for a cluster's statistics feed (server/cluster/statistics_feed.*).
  Leaderboards& leaderboards() { return leaderboards_; }
  // The sessions and tokens, for a cluster's credential feed (server/cluster/credential_feed.*).
  CredentialRegistry& credentials() { return credentials_; }

 private:
  struct Account {
    AccountNo no;
    std::string playerId;
  };

  Result<Account> sessionAccount(std::string_view session);
  std::optional<ServiceError> checkTitle(std::string_view titleId) const;
  Result<LoginResult> finishLogin(AccountNo no, const std::string& playerId, bool created);
  std::string newPlayerId() const;
  // Finds the account by key or, when allowed, creates it with the given fields (safe against a racing
  // creation of the same key).
  Result<LoginResult> findOrCreate(AccountKey key, std::string_view value, bool create, AccountRow fields);
  Result<std::vector<LeaderboardEntry>> named(const std::vector<RankedValue>& ranked);
  // The checks both leaderboard reads share (statistic name, row count, session), then `rows` of the board.
  Result<std::vector<LeaderboardEntry>> leaderboardQuery(
      std::string_view session, std::string_view statistic, int maxCount,
      const std::function<std::vector<RankedValue>(const std::string&, const Account&, std::size_t)>& rows);
  Result<std::string> checkStatisticName(std::string_view statistic) const;
  const std::string& dummyHash();

  Store& store_;
  BackendSettings settings_;
  const ServiceClock& clock_;
  SocialTokenVerifier* social_;
  PasswordHasher hasher_;
  LoginThrottle throttle_;
  CredentialRegistry credentials_;
  Leaderboards leaderboards_;
  std::once_flag dummyOnce_;
  std::string dummyHash_;  // verified against for unknown addresses, so timing does not tell them apart
};

}  // namespace td
