// A thin owner of one SQLite connection: opening, plain statements, a cache of prepared statements and
// nestable transactions (savepoints). It does not lock: its owner (SqliteStore) serialises every use.
// Failures throw StoreError with SQLite's message; no bound value (which may be a hash or a secret digest)
// is ever put into an error text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/store.h"

namespace td {

class SqliteConnection;

// A prepared statement taken from the connection's cache; reset and unbound when it goes out of scope.
// Text bound with bind() must stay alive until the statement is done (the caller's locals do).
class SqliteStatement {
 public:
  SqliteStatement(SqliteConnection& conn, sqlite3_stmt* stmt) : conn_(conn), stmt_(stmt) {}
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  SqliteStatement& bind(int index, int64_t value);
  SqliteStatement& bind(int index, std::string_view text);
  SqliteStatement& bindTextOrNull(int index, std::string_view text);  // empty text is stored as NULL

  bool step();                 // true when a row is ready; false when done
  void run();                  // steps to the end, expecting no rows
  bool runUnlessConstraint();  // like run, but false instead of an error on a UNIQUE/constraint failure
  int64_t columnInt(int index) const;
  std::string columnText(int index) const;  // NULL reads as ""

 private:
  SqliteConnection& conn_;
  sqlite3_stmt* stmt_;
};

class SqliteConnection {
 public:
  // Opens (creating when missing) the database file at `path`.
  explicit SqliteConnection(const std::string& path);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void exec(const char* sql);         // one or more statements without parameters
  int64_t queryInt(const char* sql);  // first column of the first row of a parameterless query
  std::string queryText(const char* sql);
  SqliteStatement statement(const char* sql);  // cached by SQL text
  int64_t lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
  int changes() const { return sqlite3_changes(db_); }
  int64_t totalChanges() const { return sqlite3_total_changes64(db_); }  // rows changed since the connection opened

  // Nestable transaction: begin() … commit() or rollback(); the outermost commit makes it durable.
  void begin();
  void commit();
  void rollback();
  int depth() const { return depth_; }

  [[noreturn]] void fail(const char* what, int rc) const;

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  int depth_ = 0;
};

// RAII guard: begins on construction, rolls back unless commit() was called.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteConnection& conn) : conn_(conn) { conn_.begin(); }
  ~SqliteTransaction() {
    if (!done_) {
      try {
        conn_.rollback();
      } catch (...) {  // a failed rollback inside unwinding must not terminate; SQLite undoes it on close
      }
    }
  }
  void commit() {
    conn_.commit();
    done_ = true;
  }
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

 private:
  SqliteConnection& conn_;
  bool done_ = false;
};

}  // namespace td
