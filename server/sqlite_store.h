// The default Store: one SQLite database file (backend.sqlite3 in the data folder) in WAL mode.
//
// Durability: a call that returned has committed its transaction. The default synchronous=NORMAL writes the
// commit into the WAL file with write() before returning and leaves the fsync to the next checkpoint: the
// data is then in the operating system's cache, so it survives any crash or kill of this process (the next
// open replays the WAL), but not a power cut or kernel crash in the moments before the checkpoint. That is
// the guarantee the services promise (a write a caller was told succeeded survives a crash of the process)
// at ~20k commits/s instead of ~2.6k, which keeps the statistic write after every coin change far below 1 ms.
// Durability::Full (synchronous=FULL, an fsync per commit) extends it to power loss, for operators who want
// that and can pay for it.
//
// Checkpoints (copying the WAL into the database file, with its fsync) run on a background thread with a
// connection of its own, every checkpointIntervalMs, so a request never waits for one: without that, one
// write in a thousand paid tens of milliseconds. While writes keep coming such a checkpoint never catches
// up, so the WAL keeps growing at its end; the same thread keeps the space it grows into allocated ahead
// (WalHeadroom), since an append that allocated blocks waited for the checkpoint's fsync of the WAL. After
// an idle spell, when a checkpoint copied the whole WAL, the thread also starts the WAL over itself, with the
// fsync of its new header that SQLite makes then, which the next request would otherwise have waited for.
// Writes that never pause leave no such spell: once the WAL passes walLimitBytes the thread holds requests
// for one checkpoint of what the last pass left, and starts the WAL over (a stall of that checkpoint's
// fsyncs, once per walLimitBytes written). At close the WAL is folded back into the database file.
//
// Thread-safe: one request connection guarded by one (recursive) mutex, so `transaction` can call back into
// the store.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/store.h"

namespace td {

class SqliteConnection;

struct SqliteStoreSettings {
  enum class Durability {
    Normal,  // synchronous=NORMAL: survives process crashes (see above)
    Full,    // synchronous=FULL: also survives power loss; an fsync per commit
  };
  std::string path;  // database file; created when missing
  Durability durability = Durability::Normal;
  int busyTimeoutMs = 5000;         // another process holding the write lock (e.g. the operator's sqlite3 shell)
  int checkpointIntervalMs = 1000;  // background checkpoints; 0: SQLite's own, inside the writing request
  // Past this much WAL the background checkpointer holds requests for one pass that lets the WAL start over
  // (writes that never pause leave it no other moment, and the file would grow without end).
  int64_t walLimitBytes = int64_t{256} << 20;
};

class SqliteStore final : public Store {
 public:
  // Opens or creates the database (mode 0600) and migrates it to the current schema. Throws StoreError,
  // naming the file and what is wrong, for a damaged or empty (0-byte) file, which is never replaced.
  explicit SqliteStore(SqliteStoreSettings settings);
  ~SqliteStore() override;

  // The file name the services use inside their data folder.
  static std::string defaultPath(const std::string& dataDir);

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

  // For tests and the operator: the journal mode and schema version actually in force.
  std::string journalMode();
  int schemaVersion();

 private:
  void open();  // connects, checks integrity, sets the modes and migrates
  std::optional<AccountRow> readAccount(const char* sql, std::string_view text, int64_t number);
  void runCheckpoints();
  int64_t startWalOver();    // returns requestChanges() after it
  // Under the request mutex: a checkpoint of the whole WAL, then startWalOver (its result); -1 when a reader
  // of another process keeps the WAL in use.
  int64_t catchUp(SqliteConnection& checkpointer);
  int64_t requestChanges();  // rows the request connection changed since it opened

  SqliteStoreSettings settings_;
  std::recursive_mutex mutex_;
  std::unique_ptr<SqliteConnection> db_;
  std::mutex stopMutex_;
  std::condition_variable stopWake_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace td
