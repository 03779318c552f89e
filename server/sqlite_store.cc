#include "server/sqlite_store.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "server/sqlite_connection.h"
#include "server/sqlite_schema.h"
#include "server/wal_headroom.h"

namespace td {

namespace {

namespace fs = std::filesystem;

std::uintmax_t sizeOr0(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

// The store holds the players' records and the mail outbox: readable by its owner only. A missing file is
// made 0600 here (SQLite gives its -wal and -shm files the database's mode); an older one is narrowed.
// An empty file is refused: it is a store that lost its content, which a fresh store would hide.
void prepareFile(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) {
    if (sizeOr0(path) == 0 && sizeOr0(path + "-wal") == 0)
      throw StoreError(fmt::format(
          "the store file {} is empty (0 bytes): its accounts are gone; it is not replaced by a new store "
          "(restore it from a copy, or move it away to start with a new one)",
          path));
    for (const char* suffix : {"", "-wal", "-shm"})
      if (fs::exists(path + suffix, ec)) ::chmod((path + suffix).c_str(), 0600);
    return;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}
}  // namespace

SqliteStore::SqliteStore(SqliteStoreSettings settings) : settings_(std::move(settings)) {
  prepareFile(settings_.path);
  try {
    open();
  } catch (const StoreError& e) {
    throw StoreError(fmt::format("the store {} cannot be used: {}", settings_.path, e.what()));
  }
  if (settings_.checkpointIntervalMs > 0) {
    db_->exec("PRAGMA wal_autocheckpoint = 0");
    checkpointer_ = std::thread([this] { runCheckpoints(); });
  }
}

void SqliteStore::open() {
  db_ = std::make_unique<SqliteConnection>(settings_.path);
  db_->exec(fmt::format("PRAGMA busy_timeout = {}", settings_.busyTimeoutMs).c_str());
  // Damage is found here, at start, rather than by every later write failing.
  std::string verdict;
  {
    auto check = db_->statement("PRAGMA quick_check(5)");  // at most five problems, each naming its place
    while (check.step()) verdict += (verdict.empty() ? "" : "; ") + check.columnText(0);
  }
  if (verdict != "ok")
    throw StoreError("it is damaged (integrity check: " + verdict +
                     "); it is left as it is: restore it from a copy, or move it away to start with a new one");
  if (db_->queryText("PRAGMA journal_mode = WAL") != "wal")
    throw StoreError("the database could not be switched to WAL mode");
  db_->exec(settings_.durability == SqliteStoreSettings::Durability::Full ? "PRAGMA synchronous = FULL"
                                                                          : "PRAGMA synchronous = NORMAL");
  db_->exec("PRAGMA foreign_keys = ON");
  migrateSqliteSchema(*db_);
}

SqliteStore::~SqliteStore() {
  if (checkpointer_.joinable()) {
    {
      std::lock_guard lock(stopMutex_);
      stopping_ = true;
    }
    stopWake_.notify_all();
    checkpointer_.join();
  }
  // Fold the WAL back into the database so that a copy of the file alone is complete.
  try {
    std::lock_guard lock(mutex_);
    db_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  } catch (const StoreError&) {  // busy (another process reading): the next open replays the WAL
  }
}

// Copies committed WAL frames into the database file on a connection of its own, so that neither the copy
// nor its fsync ever lands inside a player's request. PASSIVE never blocks the request connection.
//
// While writes keep coming, a PASSIVE checkpoint never copies the frames written during it, so SQLite never
// starts the WAL over and the file keeps growing at its end. On ext4 a write that grows a file reserves its
// new blocks under the file's block-map lock, which the checkpoint's own fsync of the WAL holds while it
// allocates the blocks of everything written since the last one: such a write waited 10 to 80 ms. So after
// every turn the space the WAL will grow into is allocated ahead of its end (fallocate, the file's size
// unchanged): a write into it only fills blocks that exist. See WalHeadroom.
//
// When a turn copied the whole WAL (the store was idle meanwhile), the next write starts the WAL over from
// its beginning, and SQLite fsyncs the WAL's new header before that write returns. This thread makes that
// write itself (startWalOver) instead of leaving the fsync to a player's request, and then leaves the WAL
// alone until a request changed something: copying its one frame would have the next request start over.
//
// Writes that never pause give no turn that copies the whole WAL: past walLimitBytes (the frames the last
// pass found), the next step is catchUp, which holds requests while it copies the rest.
void SqliteStore::runCheckpoints() {
  std::unique_ptr<SqliteConnection> conn;
  int64_t frameBytes = 0;  // a WAL frame: a page and its 24-byte header
  try {
    conn = std::make_unique<SqliteConnection>(settings_.path);
    conn->exec(fmt::format("PRAGMA busy_timeout = {}", settings_.busyTimeoutMs).c_str());
    frameBytes = conn->queryInt("PRAGMA page_size") + 24;
  } catch (const StoreError&) {
    return;
  }
  WalHeadroom headroom(settings_.path + "-wal");
  headroom.keep();
  int64_t changesWhenStartedOver = -1;  // the request connection's changes when this thread last started over
  std::unique_lock lock(stopMutex_);
  while (!stopping_) {
    stopWake_.wait_for(lock, std::chrono::milliseconds(settings_.checkpointIntervalMs), [this] { return stopping_; });
    if (stopping_) break;
    lock.unlock();
    try {
      if (changesWhenStartedOver != requestChanges()) {
        changesWhenStartedOver = -1;
        auto pass = conn->statement("PRAGMA wal_checkpoint(PASSIVE)");  // busy, frames in the WAL, frames copied
        const bool done = pass.step() && pass.columnInt(0) == 0;
        const int64_t frames = done ? pass.columnInt(1) : 0;
        const bool whole = frames > 0 && frames == pass.columnInt(2);
        pass.run();
        if (whole) changesWhenStartedOver = startWalOver();
        else if (frames * frameBytes > settings_.walLimitBytes) changesWhenStartedOver = catchUp(*conn);
      }
    } catch (const StoreError&) {  // busy now; the next turn tries again
    }
    headroom.keep();
    lock.lock();
  }
}

int64_t SqliteStore::requestChanges() {
  std::lock_guard lock(mutex_);
  return db_->totalChanges();
}

// A write that changes no byte of the database: the schema version set to what it is. Made on the request
// connection under the request mutex, so a request arriving meanwhile waits for it on that mutex (SQLite's
// busy handler would have it sleep whole milliseconds); any write after a whole checkpoint starts the WAL
// over, so when a request came first this one only adds a frame.
int64_t SqliteStore::startWalOver() {
  std::lock_guard lock(mutex_);
  const int64_t version = db_->queryInt("PRAGMA user_version");
  db_->exec(fmt::format("PRAGMA user_version = {}", version).c_str());
  return db_->totalChanges();
}

// RESTART copies every frame and waits until no reader uses the WAL, so the next write starts it over. The
// request connection makes no write or read meanwhile (its mutex is held here); a reader of another process
// is not waited for with requests held: the next turn tries again.
int64_t SqliteStore::catchUp(SqliteConnection& checkpointer) {
  std::lock_guard lock(mutex_);
  checkpointer.exec("PRAGMA busy_timeout = 0");
  auto pass = checkpointer.statement("PRAGMA wal_checkpoint(RESTART)");
  const bool done = pass.step() && pass.columnInt(0) == 0;
  pass.run();
  checkpointer.exec(fmt::format("PRAGMA busy_timeout = {}", settings_.busyTimeoutMs).c_str());
  return done ? startWalOver() : -1;
}

std::string SqliteStore::defaultPath(const std::string& dataDir) {
  return dataDir.empty() ? std::string("backend.sqlite3") : dataDir + "/backend.sqlite3";
}

std::optional<AccountRow> SqliteStore::readAccount(const char* sql, std::string_view text, int64_t number) {
  auto st = db_->statement(sql);
  if (text.data())
    st.bind(1, text);
  else
    st.bind(1, number);
  if (!st.step()) return std::nullopt;
  AccountRow row;
  row.no = st.columnInt(0);
  row.playerId = st.columnText(1);
  row.displayName = st.columnText(2);
  row.customId = st.columnText(3);
  row.email = st.columnText(4);
  row.passwordHash = st.columnText(5);
  row.socialId = st.columnText(6);
  row.createdAtMs = st.columnInt(7);
  return row;
}

std::optional<AccountRow> SqliteStore::findAccount(AccountKey key, std::string_view value) {
  std::lock_guard lock(mutex_);
  if (value.empty()) return std::nullopt;  // empty means "none" and is stored as NULL
  // One literal per column: the column name is never built from input.
  static const std::string byPlayer = fmt::format("SELECT {} FROM accounts WHERE player_id = ?1", kAccountColumns);
  static const std::string byCustom = fmt::format("SELECT {} FROM accounts WHERE custom_id = ?1", kAccountColumns);
  // Case-blind; a store from before that rule may hold two addresses of one mailbox: the older one answers.
  static const std::string byEmail = fmt::format(
      "SELECT {} FROM accounts WHERE email = ?1 COLLATE NOCASE ORDER BY account_no LIMIT 1", kAccountColumns);
  static const std::string bySocial = fmt::format("SELECT {} FROM accounts WHERE social_id = ?1", kAccountColumns);
  const std::string* sql = nullptr;
  switch (key) {
    case AccountKey::PlayerId: sql = &byPlayer; break;
    case AccountKey::CustomId: sql = &byCustom; break;
    case AccountKey::Email: sql = &byEmail; break;
    case AccountKey::SocialId: sql = &bySocial; break;
  }
  return readAccount(sql->c_str(), value, 0);
}

std::optional<AccountRow> SqliteStore::accountByNo(AccountNo no) {
  std::lock_guard lock(mutex_);
  static const std::string sql = fmt::format("SELECT {} FROM accounts WHERE account_no = ?1", kAccountColumns);
  return readAccount(sql.c_str(), std::string_view(), no);
}

std::optional<AccountNo> SqliteStore::createAccount(const AccountRow& row) {
  std::lock_guard lock(mutex_);
  if (!row.email.empty()) {  // the unique column compares exactly; the lock makes this check and the insert one step
    auto taken = db_->statement("SELECT 1 FROM accounts WHERE email = ?1 COLLATE NOCASE");
    taken.bind(1, row.email);
    if (taken.step()) return std::nullopt;
  }
  auto st = db_->statement(
      "INSERT INTO accounts(player_id, display_name, custom_id, email, password_hash, social_id, created_at_ms) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  st.bind(1, row.playerId)
      .bind(2, row.displayName)
      .bindTextOrNull(3, row.customId)
      .bindTextOrNull(4, row.email)
      .bindTextOrNull(5, row.passwordHash)
      .bindTextOrNull(6, row.socialId)
      .bind(7, row.createdAtMs);
  if (!st.runUnlessConstraint()) return std::nullopt;
  return db_->lastInsertRowId();
}

void SqliteStore::setDisplayName(AccountNo no, std::string_view name) {
  std::lock_guard lock(mutex_);
  db_->statement("UPDATE accounts SET display_name = ?1 WHERE account_no = ?2").bind(1, name).bind(2, no).run();
}

void SqliteStore::setPasswordHash(AccountNo no, std::string_view hash) {
  std::lock_guard lock(mutex_);
  db_->statement("UPDATE accounts SET password_hash = ?1 WHERE account_no = ?2").bind(1, hash).bind(2, no).run();
}

void SqliteStore::setCustomId(AccountNo no, std::string_view customId) {
  std::lock_guard lock(mutex_);
  db_->statement("UPDATE accounts SET custom_id = ?1 WHERE account_no = ?2").bindTextOrNull(1, customId).bind(2, no).run();
}

void SqliteStore::bindSocialId(AccountNo no, std::string_view socialId) {
  std::lock_guard lock(mutex_);
  SqliteTransaction tx(*db_);
  db_->statement("UPDATE accounts SET social_id = NULL WHERE social_id = ?1 AND account_no <> ?2")
      .bind(1, socialId)
      .bind(2, no)
      .run();
  db_->statement("UPDATE accounts SET social_id = ?1 WHERE account_no = ?2")
      .bindTextOrNull(1, socialId)
      .bind(2, no)
      .run();
  tx.commit();
}

std::vector<std::optional<AccountName>> SqliteStore::accountNames(std::span<const AccountNo> numbers) {
  std::lock_guard lock(mutex_);
  std::vector<std::optional<AccountName>> out;
  out.reserve(numbers.size());
  for (AccountNo no : numbers) {
    auto st = db_->statement("SELECT player_id, display_name FROM accounts WHERE account_no = ?1");
    st.bind(1, no);
    if (st.step())
      out.push_back(AccountName{no, st.columnText(0), st.columnText(1)});
    else
      out.push_back(std::nullopt);
  }
  return out;
}

int64_t SqliteStore::accountCount() {
  std::lock_guard lock(mutex_);
  return db_->queryInt("SELECT COUNT(*) FROM accounts");
}

std::map<std::string, StoredValue> SqliteStore::readUserData(AccountNo no) {
  std::lock_guard lock(mutex_);
  std::map<std::string, StoredValue> out;
  auto st = db_->statement("SELECT key, value, is_public FROM user_data WHERE account_no = ?1");
  st.bind(1, no);
  while (st.step()) out.emplace(st.columnText(0), StoredValue{st.columnText(1), st.columnInt(2) != 0});
  return out;
}

WriteOutcome SqliteStore::writeUserData(AccountNo no, std::span<const UserDataWrite> entries, int64_t nowMs,
                                        std::size_t maxKeys) {
  std::lock_guard lock(mutex_);
  SqliteTransaction tx(*db_);
  for (const UserDataWrite& e : entries) {
    db_->statement(
           "INSERT INTO user_data(account_no, key, value, is_public, updated_at_ms) VALUES(?1, ?2, ?3, ?4, ?5) "
           "ON CONFLICT(account_no, key) DO UPDATE SET value = excluded.value, is_public = excluded.is_public, "
           "updated_at_ms = excluded.updated_at_ms")
        .bind(1, no)
        .bind(2, e.key)
        .bind(3, e.value)
        .bind(4, int64_t{e.isPublic ? 1 : 0})
        .bind(5, nowMs)
        .run();
  }
  auto count = db_->statement("SELECT COUNT(*) FROM user_data WHERE account_no = ?1");
  count.bind(1, no);
  count.step();
  if (static_cast<std::size_t>(count.columnInt(0)) > maxKeys) return WriteOutcome::LimitExceeded;  // rolls back
  tx.commit();
  return WriteOutcome::Done;
}

void SqliteStore::writeStatistics(AccountNo no, std::span<const std::pair<std::string, int64_t>> values) {
  std::lock_guard lock(mutex_);
  SqliteTransaction tx(*db_);
  for (const auto& [name, value] : values) {
    db_->statement(
           "INSERT INTO statistics(name, account_no, value) VALUES(?1, ?2, ?3) "
           "ON CONFLICT(name, account_no) DO UPDATE SET value = excluded.value")
        .bind(1, name)
        .bind(2, no)
        .bind(3, value)
        .run();
  }
  tx.commit();
}

void SqliteStore::forEachStatistic(const std::function<void(const StatisticRow&)>& visit) {
  std::lock_guard lock(mutex_);
  auto st = db_->statement(
      "SELECT s.name, s.account_no, s.value, a.player_id, a.display_name FROM statistics s "
      "JOIN accounts a ON a.account_no = s.account_no");
  StatisticRow row;
  while (st.step()) {
    row.name = st.columnText(0);
    row.account = st.columnInt(1);
    row.value = st.columnInt(2);
    row.playerId = st.columnText(3);
    row.displayName = st.columnText(4);
    visit(row);
  }
}

FriendAddOutcome SqliteStore::addFriend(AccountNo no, AccountNo friendNo, std::size_t maxFriends) {
  std::lock_guard lock(mutex_);
  SqliteTransaction tx(*db_);
  auto exists = db_->statement("SELECT 1 FROM friends WHERE account_no = ?1 AND friend_no = ?2");
  exists.bind(1, no).bind(2, friendNo);
  if (exists.step()) return FriendAddOutcome::AlreadyFriend;
  auto count = db_->statement("SELECT COUNT(*) FROM friends WHERE account_no = ?1");
  count.bind(1, no);
  count.step();
  if (static_cast<std::size_t>(count.columnInt(0)) >= maxFriends) return FriendAddOutcome::LimitExceeded;
  db_->statement("INSERT INTO friends(account_no, friend_no) VALUES(?1, ?2)").bind(1, no).bind(2, friendNo).run();
  tx.commit();
  return FriendAddOutcome::Added;
}

bool SqliteStore::removeFriend(AccountNo no, AccountNo friendNo) {
  std::lock_guard lock(mutex_);
  db_->statement("DELETE FROM friends WHERE account_no = ?1 AND friend_no = ?2").bind(1, no).bind(2, friendNo).run();
  return db_->changes() > 0;
}

std::vector<AccountName> SqliteStore::friends(AccountNo no) {
  std::lock_guard lock(mutex_);
  std::vector<AccountName> out;
  auto st = db_->statement(
      "SELECT a.account_no, a.player_id, a.display_name FROM friends f JOIN accounts a ON a.account_no = f.friend_no "
      "WHERE f.account_no = ?1 ORDER BY f.id");
  st.bind(1, no);
  while (st.step()) out.push_back(AccountName{st.columnInt(0), st.columnText(1), st.columnText(2)});
  return out;
}

void SqliteStore::putCredential(const CredentialRow& row) {
  std::lock_guard lock(mutex_);
  db_->statement(
         "INSERT OR REPLACE INTO credentials(digest, kind, account_no, scope, expires_at_ms) VALUES(?1, ?2, ?3, ?4, "
         "?5)")
      .bind(1, row.digest)
      .bind(2, int64_t{static_cast<int>(row.kind)})
      .bind(3, row.account)
      .bind(4, row.scope)
      .bind(5, row.expiresAtMs)
      .run();
}

std::optional<CredentialRow> SqliteStore::findCredential(std::string_view digest) {
  std::lock_guard lock(mutex_);
  auto st = db_->statement("SELECT kind, account_no, scope, expires_at_ms FROM credentials WHERE digest = ?1");
  st.bind(1, digest);
  if (!st.step()) return std::nullopt;
  CredentialRow row;
  row.digest = std::string(digest);
  row.kind = static_cast<CredentialKind>(st.columnInt(0));
  row.account = st.columnInt(1);
  row.scope = st.columnText(2);
  row.expiresAtMs = st.columnInt(3);
  return row;
}

void SqliteStore::deleteCredential(std::string_view digest) {
  std::lock_guard lock(mutex_);
  db_->statement("DELETE FROM credentials WHERE digest = ?1").bind(1, digest).run();
}

void SqliteStore::deleteAccountCredentials(AccountNo no) {
  std::lock_guard lock(mutex_);
  db_->statement("DELETE FROM credentials WHERE account_no = ?1").bind(1, no).run();
}

int64_t SqliteStore::deleteExpiredCredentials(int64_t nowMs) {
  std::lock_guard lock(mutex_);
  db_->statement("DELETE FROM credentials WHERE expires_at_ms <= ?1").bind(1, nowMs).run();
  return db_->changes();
}

void SqliteStore::appendOutbox(const OutboxMessage& message) {
  std::lock_guard lock(mutex_);
  db_->statement("INSERT INTO outbox(recipient, subject, body, created_at_ms) VALUES(?1, ?2, ?3, ?4)")
      .bind(1, message.recipient)
      .bind(2, message.subject)
      .bind(3, message.body)
      .bind(4, message.createdAtMs)
      .run();
}

std::vector<OutboxMessage> SqliteStore::outbox() {
  std::lock_guard lock(mutex_);
  std::vector<OutboxMessage> out;
  auto st = db_->statement("SELECT id, recipient, subject, body, created_at_ms FROM outbox ORDER BY id");
  while (st.step())
    out.push_back(
        OutboxMessage{st.columnInt(0), st.columnText(1), st.columnText(2), st.columnText(3), st.columnInt(4)});
  return out;
}

void SqliteStore::transaction(const std::function<void()>& work) {
  std::lock_guard lock(mutex_);
  SqliteTransaction tx(*db_);
  work();
  tx.commit();
}

std::string SqliteStore::journalMode() {
  std::lock_guard lock(mutex_);
  return db_->queryText("PRAGMA journal_mode");
}

int SqliteStore::schemaVersion() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(db_->queryInt("PRAGMA user_version"));
}

}  // namespace td
