// The SQLite schema of the backend store and its migrations. The schema version lives in the database's
// user_version; opening runs every migration above it, each in its own transaction, so a crash between two
// leaves a database at a valid older version that the next start carries on from. A database written by a
// newer program (a higher version than this one knows) is refused rather than guessed at.
#pragma once

#include "server/sqlite_connection.h"

namespace td {

// The version this program writes.
int sqliteSchemaVersion();

// Brings the database to sqliteSchemaVersion(); throws StoreError for a newer database.
void migrateSqliteSchema(SqliteConnection& db);

}  // namespace td
