/*
 * Wraps SQLite's C calls, turning failures to open, prepare, bind and step into StoreError, and
 * keeps prepared statements for reuse. A caller gets a statement by its SQL text, binds
 * parameters, steps and reads columns; when that object goes out of scope, its handle stays in the
 * cache. Transactions are savepoints sharing one name, with a depth counter beside them. The
 * connection must outlive its statements, which refer to it and to handles it finalizes.
 */
#include "server/sqlite_connection.h"

#include <fmt/format.h>

namespace td {

SqliteStatement::~SqliteStatement() {
  // Needed even after a half-read query: SQLite refuses new bindings on a statement in mid-run,
  // and an unfinished SELECT would hold its read transaction open.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
  if (int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK) conn_.fail("bind", rc);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  if (int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      rc != SQLITE_OK)
    conn_.fail("bind", rc);
  return *this;
}

SqliteStatement& SqliteStatement::bindTextOrNull(int index, std::string_view text) {
  if (!text.empty()) return bind(index, text);
  if (int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK) conn_.fail("bind", rc);
  return *this;
}

bool SqliteStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  conn_.fail("step", rc);
}

void SqliteStatement::run() {
  while (step()) {
  }
}

bool SqliteStatement::runUnlessConstraint() {
  for (;;) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) continue;
    if (rc == SQLITE_DONE) return true;
    // With extended codes on, the low byte is the primary code: a UNIQUE failure is 2067 (0x813),
    // whose 0x13 is 19, SQLITE_CONSTRAINT.
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) return false;
    conn_.fail("step", rc);
  }
}

int64_t SqliteStatement::columnInt(int index) const { return sqlite3_column_int64(stmt_, index); }

std::string SqliteStatement::columnText(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  if (!text) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

SqliteConnection::SqliteConnection(const std::string& path) {
  // The store serialises all use itself, so SQLite's own per-connection mutex is not needed.
  const int rc =
      sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // A failed open can still leave a handle, and the destructor does not run when the constructor
    // throws. The message is copied first because it belongs to the handle.
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError(fmt::format("cannot open the database {}: {}", path, message));
  }
  sqlite3_extended_result_codes(db_, 1);
}

SqliteConnection::~SqliteConnection() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void SqliteConnection::fail(const char* what, int rc) const {
  throw StoreError(fmt::format("database {} failed: {} ({})", what, sqlite3_errmsg(db_), rc));
}

void SqliteConnection::exec(const char* sql) {
  char* error = nullptr;
  if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw StoreError(fmt::format("database statement failed: {}", message));
  }
}

int64_t SqliteConnection::queryInt(const char* sql) {
  auto st = statement(sql);
  return st.step() ? st.columnInt(0) : 0;
}

std::string SqliteConnection::queryText(const char* sql) {
  auto st = statement(sql);
  return st.step() ? st.columnText(0) : std::string();
}

// Two live statements with the same SQL would share one handle, so let the first go out of scope
// before asking again.
SqliteStatement SqliteConnection::statement(const char* sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr); rc != SQLITE_OK)
      fail("prepare", rc);
    it = cache_.emplace(sql, stmt).first;
  }
  return SqliteStatement(*this, it->second);
}

// Savepoints nest; the outermost one starts and ends the real transaction.
void SqliteConnection::begin() {
  exec("SAVEPOINT tx");
  ++depth_;
}

void SqliteConnection::commit() {
  // The depth drops only once the release succeeded; if it throws, SqliteTransaction still rolls
  // back.
  exec("RELEASE tx");
  --depth_;
}

void SqliteConnection::rollback() {
  --depth_;
  // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then removes it.
  exec("ROLLBACK TO tx; RELEASE tx");
}

}  // namespace td
