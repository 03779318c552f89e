/*
 * Holds the schema as a list of numbered SQL steps and applies those a database lacks. The
 * migration compares the stored version with the last step's, then runs each later step and raises
 * the stored number with it. The list must stay in ascending order, because its last entry gives
 * the program's version and the loop takes entries as they come. A schema change needs a new step
 * at the end: databases already at a step's number skip it, so an edit there would not reach them.
 */
#include "server/sqlite_schema.h"

#include <fmt/format.h>

#include <array>

#include "server/store.h"

namespace td {

namespace {

// The steps of the schema, in order (user_version holds the last one applied).
constexpr std::array kSqliteSteps{
    SchemaStep{1, R"sql(
      CREATE TABLE accounts(
        account_no    INTEGER PRIMARY KEY,
        player_id     TEXT NOT NULL UNIQUE,
        display_name  TEXT NOT NULL,
        custom_id     TEXT UNIQUE,
        email         TEXT UNIQUE,
        password_hash TEXT,
        social_id     TEXT UNIQUE,
        created_at_ms INTEGER NOT NULL);
      CREATE TABLE user_data(
        account_no    INTEGER NOT NULL REFERENCES accounts(account_no),
        key           TEXT NOT NULL,
        value         TEXT NOT NULL,
        is_public     INTEGER NOT NULL,
        updated_at_ms INTEGER NOT NULL,
        PRIMARY KEY(account_no, key)) WITHOUT ROWID;
      CREATE TABLE statistics(
        name       TEXT NOT NULL,
        account_no INTEGER NOT NULL REFERENCES accounts(account_no),
        value      INTEGER NOT NULL,
        PRIMARY KEY(name, account_no)) WITHOUT ROWID;
      CREATE TABLE friends(
        id         INTEGER PRIMARY KEY,
        account_no INTEGER NOT NULL REFERENCES accounts(account_no),
        friend_no  INTEGER NOT NULL REFERENCES accounts(account_no),
        UNIQUE(account_no, friend_no));
      CREATE TABLE credentials(
        digest        TEXT PRIMARY KEY,
        kind          INTEGER NOT NULL,
        account_no    INTEGER NOT NULL REFERENCES accounts(account_no),
        scope         TEXT NOT NULL,
        expires_at_ms INTEGER NOT NULL) WITHOUT ROWID;
      CREATE INDEX credentials_by_expiry ON credentials(expires_at_ms);
      CREATE TABLE outbox(
        id            INTEGER PRIMARY KEY,
        recipient     TEXT NOT NULL,
        subject       TEXT NOT NULL,
        body          TEXT NOT NULL,
        created_at_ms INTEGER NOT NULL);
    )sql"},
    // E-mail addresses are compared without regard to case (one mailbox, one account); not a unique index,
    // since a store of version 1 may hold two addresses of one mailbox already.
    SchemaStep{2, R"sql(
      CREATE INDEX accounts_by_email_nocase ON accounts(email COLLATE NOCASE);
      CREATE INDEX credentials_by_account ON credentials(account_no);
    )sql"},
};

}  // namespace

int sqliteSchemaVersion() { return kSqliteSteps.back().version; }

void migrateSqliteSchema(SqliteConnection& db) {
  const int64_t current = db.queryInt("PRAGMA user_version");
  if (current > sqliteSchemaVersion())
    throw StoreError(fmt::format("the database has schema version {}, newer than this program's {}", current,
                                 sqliteSchemaVersion()));
  for (const SchemaStep& m : kSqliteSteps) {
    // A new database reports version 0 and gets steps 1 and 2; one at version 1 gets only step 2;
    // one at 2 is left unchanged.
    if (m.version <= current) continue;
    // The step's tables and its version number commit together, so a failure in between cannot
    // leave tables without their number, which would make the next start create them again.
    SqliteTransaction tx(db);
    db.exec(m.sql);
    db.exec(fmt::format("PRAGMA user_version = {}", m.version).c_str());
    tx.commit();
  }
}

}  // namespace td
