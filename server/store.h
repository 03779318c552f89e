// The storage behind the backend: accounts, player data records, statistics, friends, hashed credentials
// (sessions, room-service tokens, recovery codes) and the mail outbox. One interface, so a second engine
// (a server database) can stand beside the default SQLite one (SqliteStore) with the same schema and the
// same contracts:
//  - every method is atomic; a method that returned has made its change durable as the implementation's
//    durability setting promises (see SqliteStore);
//  - storage failures throw StoreError; a conflict the caller must handle (a taken e-mail, a full friends list)
//    is a return value, never an exception;
//  - methods may be called from several threads; the store serialises them itself;
//  - `transaction` runs several calls as one atomic unit (used for bulk loads and tests);
//  - e-mail addresses are looked up and kept unique without regard to letter case (the address is kept as
//    typed, for display): one mailbox is one account.
// Secrets are never handed to the store: credentials and guest custom ids are stored under their digest
// (random_secret.h) and passwords as argon2id hashes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Dense internal number of an account (assigned in creation order); also the tie-breaker of the leaderboard.
using AccountNo = int64_t;

struct AccountRow {
  AccountNo no = 0;
  std::string playerId;      // the public id: nick name in rooms, user id in chat
  std::string displayName;   // starts equal to playerId
  std::string customId;      // guest login identifier (its digest, see Backend); empty = none
  std::string email;         // e-mail login; empty = none
  std::string passwordHash;  // argon2id encoded hash; empty = none
  std::string socialId;      // social-network user id; empty = none
  int64_t createdAtMs = 0;
};

// The accounts table's columns in AccountRow's order, as both stores select a row.
inline constexpr const char* kAccountColumns =
    "account_no, player_id, display_name, custom_id, email, password_hash, social_id, created_at_ms";

// One step of a store's schema: the SQL that brings it to `version`. Each store keeps its steps in order;
// new steps go at the end, a shipped step is never edited.
struct SchemaStep {
  int version;
  const char* sql;
};

// Which unique column an account is looked up by.
enum class AccountKey { PlayerId, CustomId, Email, SocialId };

struct AccountName {
  AccountNo no = 0;
  std::string playerId;
  std::string displayName;
};

struct StoredValue {
  std::string value;
  bool isPublic = true;  // readable by every player; private values only by the owner
};

struct UserDataWrite {
  std::string key;
  std::string value;
  bool isPublic = true;
};

enum class CredentialKind : int {
  Session = 1,       // backend session ticket returned by a login
  RoomToken = 2,     // room/chat service token (scope: application id)
  RecoveryCode = 3,  // password reset code sent through the outbox
};

struct CredentialRow {
  std::string digest;  // secretDigest of the secret; the secret itself is never stored
  CredentialKind kind = CredentialKind::Session;
  AccountNo account = 0;
  std::string scope;  // e.g. the application id a room token was issued for
  int64_t expiresAtMs = 0;
};

struct OutboxMessage {
  int64_t id = 0;  // assigned by the store
  std::string recipient;
  std::string subject;
  std::string body;
  int64_t createdAtMs = 0;
};

struct StatisticRow {
  std::string name;
  AccountNo account = 0;
  int64_t value = 0;
  std::string playerId;     // of the account, so the leaderboards can show a row without reading the store
  std::string displayName;
};

enum class WriteOutcome { Done, LimitExceeded };
enum class FriendAddOutcome { Added, AlreadyFriend, LimitExceeded };

class Store {
 public:
  virtual ~Store() = default;

  // --- Accounts ---
  virtual std::optional<AccountRow> findAccount(AccountKey key, std::string_view value) = 0;
  virtual std::optional<AccountRow> accountByNo(AccountNo no) = 0;
  // Inserts `row` (row.no is ignored); nullopt when its player id, custom id, e-mail or social id is taken.
  virtual std::optional<AccountNo> createAccount(const AccountRow& row) = 0;
  virtual void setDisplayName(AccountNo no, std::string_view name) = 0;
  virtual void setPasswordHash(AccountNo no, std::string_view hash) = 0;
  // Replaces the account's custom id (a stored clear id by its digest).
  virtual void setCustomId(AccountNo no, std::string_view customId) = 0;
  // Binds `socialId` to `no`, taking it away from any other account in the same step.
  virtual void bindSocialId(AccountNo no, std::string_view socialId) = 0;
  // One entry per number, in the same order; nullopt for an unknown number.
  virtual std::vector<std::optional<AccountName>> accountNames(std::span<const AccountNo> numbers) = 0;
  virtual int64_t accountCount() = 0;

  // --- Player data records ---
  virtual std::map<std::string, StoredValue> readUserData(AccountNo no) = 0;
  // Upserts every entry, or none of them when the record would then hold more than maxKeys keys.
  virtual WriteOutcome writeUserData(AccountNo no, std::span<const UserDataWrite> entries, int64_t nowMs,
                                     std::size_t maxKeys) = 0;

  // --- Statistics (the leaderboard's ranks are kept in memory beside the store, see RankIndex) ---
  virtual void writeStatistics(AccountNo no, std::span<const std::pair<std::string, int64_t>> values) = 0;
  // Every statistic value with its account's player id and display name.
  virtual void forEachStatistic(const std::function<void(const StatisticRow&)>& visit) = 0;

  // --- Friends (one-way: the list of `no`) ---
  virtual FriendAddOutcome addFriend(AccountNo no, AccountNo friendNo, std::size_t maxFriends) = 0;
  virtual bool removeFriend(AccountNo no, AccountNo friendNo) = 0;  // false: was not a friend
  virtual std::vector<AccountName> friends(AccountNo no) = 0;       // in the order they were added

  // --- Credentials ---
  virtual void putCredential(const CredentialRow& row) = 0;
  virtual std::optional<CredentialRow> findCredential(std::string_view digest) = 0;
  virtual void deleteCredential(std::string_view digest) = 0;
  virtual void deleteAccountCredentials(AccountNo no) = 0;  // every credential of the account
  virtual int64_t deleteExpiredCredentials(int64_t nowMs) = 0;  // returns how many went

  // --- Mail outbox (no mail leaves the machine; the operator reads it here) ---
  virtual void appendOutbox(const OutboxMessage& message) = 0;
  virtual std::vector<OutboxMessage> outbox() = 0;

  // Runs `work` (which calls this store) as one atomic unit: all of it is kept or, when it throws, none.
  virtual void transaction(const std::function<void()>& work) = 0;
};

}  // namespace td
