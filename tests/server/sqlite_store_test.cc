// What only the SQLite store promises: WAL mode and durability of acknowledged writes across a killed
// process. What every store promises (schema guard, unique columns, atomic refusals, transactions, social ids,
// credentials...) is the store contract suite in postgres_store_test.cc, which runs on SQLite too.
#include "server/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "server/sqlite_schema.h"
#include "server/test_support.h"

namespace td {
namespace {

using testing::TempDir;

SqliteStoreSettings at(const TempDir& dir) {
  SqliteStoreSettings s;
  s.path = SqliteStore::defaultPath(dir.path());
  return s;
}

AccountRow account(std::string playerId) {
  AccountRow row;
  row.playerId = playerId;
  row.displayName = playerId;
  row.createdAtMs = 1;
  return row;
}

TEST(SqliteStore, NewDatabaseIsInWalModeAtTheCurrentSchemaVersion) {
  TempDir dir;
  SqliteStore store(at(dir));
  EXPECT_EQ(store.journalMode(), "wal");
  EXPECT_EQ(store.schemaVersion(), sqliteSchemaVersion());
  // Reopening runs no migration twice and keeps the data.
  ASSERT_TRUE(store.createAccount(account("P1")));
  SqliteStore again(at(dir));
  EXPECT_EQ(again.schemaVersion(), sqliteSchemaVersion());
  EXPECT_EQ(again.accountCount(), 1);
}

// A write that returned must be there after the process is killed without any shutdown.
TEST(SqliteStore, AcknowledgedWritesSurviveAKilledProcess) {
  TempDir dir;
  { SqliteStore create(at(dir)); }
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    SqliteStore store(at(dir));
    const AccountNo no = *store.createAccount(account("P1"));
    for (int i = 0; i < 50; ++i) {
      std::vector<UserDataWrite> w{{"Coins", std::to_string(i), true}};
      store.writeUserData(no, w, i, 100);
      std::vector<std::pair<std::string, int64_t>> s{{"coins", i}};
      store.writeStatistics(no, s);
    }
    char done = 1;
    if (write(pipeFds[1], &done, 1) != 1) _exit(3);
    raise(SIGKILL);  // no destructor, no checkpoint, no close
    _exit(2);
  }
  close(pipeFds[1]);
  char acknowledged = 0;
  ASSERT_EQ(read(pipeFds[0], &acknowledged, 1), 1);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  SqliteStore store(at(dir));
  auto row = store.findAccount(AccountKey::PlayerId, "P1");
  ASSERT_TRUE(row);
  EXPECT_EQ(store.readUserData(row->no)["Coins"].value, "49");
  int64_t coins = -1;
  store.forEachStatistic([&](const StatisticRow& r) { coins = r.value; });
  EXPECT_EQ(coins, 49);
}

}  // namespace
}  // namespace td
