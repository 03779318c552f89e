// A Store in a PostgreSQL database, for several servers sharing one set of accounts, records, statistics and
// friends. Same tables, same migrations (a schema_version table, steps applied in order at open, each in its
// own transaction under an advisory lock so that servers starting together migrate once), same contracts as
// SqliteStore.
//
// Durability: a call that returned has committed its transaction with synchronous_commit = on, which every
// connection sets itself whatever the server's default: the commit record is flushed to PostgreSQL's WAL on
// disk before the call returns, so an acknowledged write survives a crash of this server and of PostgreSQL
// (and a power cut, as far as the database's disks keep their fsync promise). A call that threw may or may
// not have committed only when the connection broke during the commit; it is never retried here.
//
// Connections: a pool of up to poolSize connections, opened on demand; each call takes one for its duration,
// so calls from several threads run side by side. A connection that broke is dropped when handed back and a
// new one is opened for a later call, so the store carries on after PostgreSQL restarts. Every statement is
// prepared once per connection, with parameters; nothing from outside is ever part of SQL text.
//
// Atomicity is the same as SqliteStore's: bindSocialId, writeUserData, writeStatistics and addFriend are each
// one transaction; the others are one statement. The checks that SQLite gets from its single writer are taken
// with row locks here (the account row, FOR NO KEY UPDATE, for the record key limit and the friends limit; an
// advisory lock on the social id for bindSocialId), so they hold across connections and across servers.
// `transaction` keeps one connection for the calling thread until it ends; the store's calls made inside it
// join that transaction (those that are a transaction of their own, and nested units, become a savepoint
// within it, undone alone when they refuse or throw). A storage error in a one-statement call inside it spoils
// the whole unit, which then throws as a whole.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/store.h"

namespace td {

struct PostgresStoreSettings {
  // libpq connection URL: postgresql://USER[:PASSWORD]@HOST[:PORT]/DB, or for a unix socket
  // postgresql://USER@/DB?host=/socket/dir (the password may also come from ~/.pgpass or PGPASSWORD).
  std::string url;
  int poolSize = 4;
};

class PostgresStore final : public Store {
 public:
  // Connects and migrates the database to the current schema. Throws StoreError.
  explicit PostgresStore(PostgresStoreSettings settings);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  std::optional<AccountRow> findAccount(AccountKey key, std::string_view value) override;
  std::optional<AccountRow> accountByNo(AccountNo no) override;
  std::optional<AccountNo> createAccount(const AccountRow& row) override;
  void setDisplayName(AccountNo no, std::string_view name) override;
  void setPasswordHash(AccountNo no, std::string_view hash) override;
  void setCustomId(AccountNo no, std::string_view customId) override;
  void bindSocialId(AccountNo no, std::string_view socialId) override;
  std::vector<std::optional<AccountName>> accountNames(std::span<const AccountNo> numbers) override;
  int64_t accountCount() override;

  std::map<std::string, StoredValue> readUserData(AccountNo no) override;
  WriteOutcome writeUserData(AccountNo no, std::span<const UserDataWrite> entries, int64_t nowMs,
                             std::size_t maxKeys) override;

  void writeStatistics(AccountNo no, std::span<const std::pair<std::string, int64_t>> values) override;
  void forEachStatistic(const std::function<void(const StatisticRow&)>& visit) override;

  FriendAddOutcome addFriend(AccountNo no, AccountNo friendNo, std::size_t maxFriends) override;
  bool removeFriend(AccountNo no, AccountNo friendNo) override;
  std::vector<AccountName> friends(AccountNo no) override;

  void putCredential(const CredentialRow& row) override;
  std::optional<CredentialRow> findCredential(std::string_view digest) override;
  void deleteCredential(std::string_view digest) override;
  void deleteAccountCredentials(AccountNo no) override;
  int64_t deleteExpiredCredentials(int64_t nowMs) override;

  void appendOutbox(const OutboxMessage& message) override;
  std::vector<OutboxMessage> outbox() override;

  void transaction(const std::function<void()>& work) override;

  // For tests and the operator: the schema version in the database, and the synchronous_commit in force.
  int schemaVersion();
  std::string synchronousCommit();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The version of the schema this program writes.
int postgresSchemaVersion();

// True for the URLs PostgresStore takes (postgresql:// or postgres://).
bool isPostgresUrl(std::string_view url);

// The URL with any password replaced by "***" (in the user part and in a password= parameter), for logs.
std::string maskUrlPassword(std::string_view url);

}  // namespace td
