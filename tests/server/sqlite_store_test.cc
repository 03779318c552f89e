// What only the SQLite store promises: WAL mode and durability of acknowledged writes across a killed
// process. What every store promises (schema guard, unique columns, atomic refusals, transactions, social ids,
// credentials...) is the store contract suite in postgres_store_test.cc, which runs on SQLite too.
#include "server/sqlite_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "server/sqlite_schema.h"
#include "server/wal_headroom.h"
#include "server/backend_fixtures.h"

namespace td {
namespace {

using testing::account;
using testing::allocatedBytes;
using testing::fileBytes;
using testing::TempDir;

// Waits (up to ten seconds) until `done`, which the store's checkpointer thread makes true; returns done().
bool waitUntil(const std::function<bool()>& done) {
  for (int waited = 0; !done() && waited < 1000; ++waited) usleep(10000);
  return done();
}

SqliteStoreSettings at(const TempDir& dir) {
  SqliteStoreSettings s;
  s.path = SqliteStore::defaultPath(dir.path());
  return s;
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

int64_t sizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// A write that returned must be there after the process is killed without any shutdown: right after the
// writes, and once the checkpointer has copied them and allocated the WAL's next space ahead of its end.
TEST(SqliteStore, AcknowledgedWritesSurviveAKilledProcess) {
  for (const bool afterCheckpoints : {false, true}) {
    SCOPED_TRACE(afterCheckpoints ? "after checkpoints" : "right after the writes");
    TempDir dir;
    if (afterCheckpoints && !testing::canAllocateAhead(dir.path())) continue;  // nothing allocated ahead there
    SqliteStoreSettings settings = at(dir);
    settings.checkpointIntervalMs = afterCheckpoints ? 10 : 1000;
    { SqliteStore create(settings); }
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      SqliteStore store(settings);
      const AccountNo no = *store.createAccount(account("P1"));
      for (int i = 0; i < 50; ++i) {
        std::vector<UserDataWrite> w{{"Coins", std::to_string(i), true}};
        store.writeUserData(no, w, i, 100);
        std::vector<std::pair<std::string, int64_t>> s{{"coins", i}};
        store.writeStatistics(no, s);
      }
      const std::string wal = settings.path + "-wal";
      const bool allocated =
          !afterCheckpoints || waitUntil([&] { return allocatedBytes(wal) >= sizeOf(wal) + WalHeadroom::kMinAhead; });
      char done = allocated ? 1 : 2;  // 1: acknowledged; 2: the space ahead of the WAL never came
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
    EXPECT_EQ(acknowledged, 1);

    SqliteStore store(settings);
    testing::expectLastAcknowledgedWrite(store);
  }
}

// How many times the WAL was started over from its beginning: the checkpoint sequence number in its header
// (bytes 12 to 15, big-endian); -1 while the file has no header.
int64_t walStarts(const std::string& wal) {
  std::ifstream in(wal, std::ios::binary);
  unsigned char header[16];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return -1;
  return (int64_t{header[12]} << 24) | (header[13] << 16) | (header[14] << 8) | header[15];
}

// After an idle spell the checkpointer copies the whole WAL and starts it over itself (with the fsync of the
// new header that SQLite makes then), so the next request only appends to it; and it does not copy its own
// frame, which would have that request start over again.
TEST(SqliteStore, AfterAnIdleSpellTheCheckpointerStartsTheWalOverBeforeTheNextRequest) {
  TempDir dir;
  SqliteStoreSettings settings = at(dir);
  settings.checkpointIntervalMs = 10;
  SqliteStore store(settings);
  const AccountNo no = *store.createAccount(account("P1"));
  const std::string wal = settings.path + "-wal";
  // The account's write is copied and the WAL started over first, so that every round begins on an idle store.
  const int64_t created = walStarts(wal);
  waitUntil([&] { return walStarts(wal) != created; });
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<std::string, int64_t>> coins{{"coins", round}};
    const int64_t before = walStarts(wal);
    store.writeStatistics(no, coins);
    EXPECT_EQ(walStarts(wal), before);  // the request appended; it did not start the WAL over
    waitUntil([&] { return walStarts(wal) != before; });
    EXPECT_EQ(walStarts(wal), before + 1);  // the checkpointer did, once
    usleep(100000);                  // ten more turns of an idle store
    EXPECT_EQ(walStarts(wal), before + 1);
  }
  int64_t coins = -1;
  store.forEachStatistic([&](const StatisticRow& r) { coins = r.value; });
  EXPECT_EQ(coins, 2);
}

// Writes that never pause leave the checkpointer no turn that copies the whole WAL: past its limit it holds
// the requests for one that does, and the WAL starts over while the writes go on (else it grows without end).
// Every write is still there afterwards.
TEST(SqliteStore, UnderWritesThatNeverPauseTheWalStartsOverPastItsLimit) {
  TempDir dir;
  SqliteStoreSettings settings = at(dir);
  settings.checkpointIntervalMs = 5;
  settings.walLimitBytes = 256 << 10;
  SqliteStore store(settings);
  const AccountNo no = *store.createAccount(account("P1"));
  const std::string wal = settings.path + "-wal";
  const int64_t first = walStarts(wal);
  int64_t written = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (walStarts(wal) < first + 2 && std::chrono::steady_clock::now() < until) {
    std::vector<std::pair<std::string, int64_t>> coins{{"coins", ++written}};
    store.writeStatistics(no, coins);
  }
  EXPECT_GE(walStarts(wal), first + 2) << written << " writes";
  int64_t coins = -1;
  store.forEachStatistic([&](const StatisticRow& r) { coins = r.value; });
  EXPECT_EQ(coins, written);
}

// What an open of a store that cannot be used says; empty when it opened.
std::string refusal(const TempDir& dir) {
  try {
    SqliteStore store(at(dir));
    return "";
  } catch (const StoreError& e) {
    return e.what();
  }
}

TEST(SqliteStore, ADamagedOrEmptyStoreIsRefusedAtOpenAndLeftAsItIs) {
  struct Case {
    const char* what;
    void (*damage)(const std::string& path);
    const char* says;
  };
  const Case cases[] = {
      {"zero bytes", [](const std::string& path) { std::ofstream(path, std::ios::trunc); }, "is empty (0 bytes)"},
      {"pages overwritten",
       [](const std::string& path) {
         std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4096);  // the pages after the first: the tables and their indexes
         const std::string junk(4096 * 3, '\x5a');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       },
       "cannot be used"},
      {"not a database at all",
       [](const std::string& path) { std::ofstream(path, std::ios::trunc) << std::string(8192, 'x'); },
       "cannot be used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    {
      SqliteStore store(at(dir));
      for (int i = 0; i < 200; ++i) ASSERT_TRUE(store.createAccount(account("P" + std::to_string(i))));
    }
    const std::string path = at(dir).path;
    c.damage(path);
    const std::string before = fileBytes(path);
    const std::string said = refusal(dir);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;  // says where
    EXPECT_EQ(fileBytes(path), before);                     // nothing replaced it
  }
}

TEST(SqliteStore, TheStoreFilesAreReadableByTheirOwnerOnly) {
  TempDir dir;
  const std::string path = at(dir).path;
  auto modeOf = [](const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  };
  {
    SqliteStore store(at(dir));
    ASSERT_TRUE(store.createAccount(account("P1")));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(path + "-wal"), 0600);
  }
  ::chmod(path.c_str(), 0644);  // as an older program left it
  SqliteStore again(at(dir));
  EXPECT_EQ(modeOf(path), 0600);
  EXPECT_EQ(again.accountCount(), 1);
}

}  // namespace
}  // namespace td
