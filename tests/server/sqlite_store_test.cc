// The SQLite store: schema set-up and migration guard, WAL mode, atomicity of the writes that can be refused,
// and durability of acknowledged writes across a killed process.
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

TEST(SqliteStore, RefusesADatabaseFromANewerProgram) {
  TempDir dir;
  { SqliteStore store(at(dir)); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(SqliteStore::defaultPath(dir.path()).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 999", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_THROW(SqliteStore{at(dir)}, StoreError);
}

TEST(SqliteStore, UniqueColumnsRefuseASecondAccount) {
  TempDir dir;
  SqliteStore store(at(dir));
  AccountRow a = account("P1");
  a.email = "a@example.com";
  a.customId = "guest-1";
  ASSERT_TRUE(store.createAccount(a));
  AccountRow sameEmail = account("P2");
  sameEmail.email = "a@example.com";
  EXPECT_FALSE(store.createAccount(sameEmail));
  AccountRow samePlayer = account("P1");
  EXPECT_FALSE(store.createAccount(samePlayer));
  // Empty optional columns are NULL, so any number of accounts may lack them.
  EXPECT_TRUE(store.createAccount(account("P3")));
  EXPECT_TRUE(store.createAccount(account("P4")));
  EXPECT_FALSE(store.findAccount(AccountKey::Email, ""));
  EXPECT_EQ(store.findAccount(AccountKey::CustomId, "guest-1")->playerId, "P1");
}

TEST(SqliteStore, RecordWriteOverTheKeyLimitChangesNothing) {
  TempDir dir;
  SqliteStore store(at(dir));
  const AccountNo no = *store.createAccount(account("P1"));
  std::vector<UserDataWrite> first{{"a", "1", true}, {"b", "2", true}};
  ASSERT_EQ(store.writeUserData(no, first, 10, 3), WriteOutcome::Done);
  std::vector<UserDataWrite> tooMany{{"a", "changed", true}, {"c", "3", true}, {"d", "4", true}};
  EXPECT_EQ(store.writeUserData(no, tooMany, 11, 3), WriteOutcome::LimitExceeded);
  auto data = store.readUserData(no);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data["a"].value, "1");
  // Overwriting existing keys does not count as growth.
  std::vector<UserDataWrite> overwrite{{"a", "x", false}, {"b", "y", true}, {"c", "z", true}};
  EXPECT_EQ(store.writeUserData(no, overwrite, 12, 3), WriteOutcome::Done);
  data = store.readUserData(no);
  EXPECT_EQ(data["a"].value, "x");
  EXPECT_FALSE(data["a"].isPublic);
}

TEST(SqliteStore, TransactionThatThrowsLeavesNoTrace) {
  TempDir dir;
  SqliteStore store(at(dir));
  EXPECT_THROW(store.transaction([&] {
    store.createAccount(account("P1"));
    throw std::runtime_error("abandon");
  }),
               std::runtime_error);
  EXPECT_EQ(store.accountCount(), 0);
  store.transaction([&] {
    store.createAccount(account("P1"));
    store.createAccount(account("P2"));
  });
  EXPECT_EQ(store.accountCount(), 2);
}

TEST(SqliteStore, SocialIdMovesBetweenAccounts) {
  TempDir dir;
  SqliteStore store(at(dir));
  const AccountNo a = *store.createAccount(account("P1"));
  const AccountNo b = *store.createAccount(account("P2"));
  store.bindSocialId(a, "fb-1");
  store.bindSocialId(b, "fb-1");
  EXPECT_EQ(store.findAccount(AccountKey::SocialId, "fb-1")->no, b);
  EXPECT_EQ(store.accountByNo(a)->socialId, "");
}

TEST(SqliteStore, ExpiredCredentialsAreSwept) {
  TempDir dir;
  SqliteStore store(at(dir));
  const AccountNo a = *store.createAccount(account("P1"));
  store.putCredential({"d1", CredentialKind::Session, a, "", 100});
  store.putCredential({"d2", CredentialKind::RoomToken, a, "app", 300});
  EXPECT_EQ(store.deleteExpiredCredentials(200), 1);
  EXPECT_FALSE(store.findCredential("d1"));
  ASSERT_TRUE(store.findCredential("d2"));
  EXPECT_EQ(store.findCredential("d2")->scope, "app");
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
