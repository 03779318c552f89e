// The Store's contract checked on both engines (one typed suite over SqliteStore and PostgresStore, the backend
// on top of each included), then what only PostgresStore has: synchronous commits, migrations by servers
// starting together, acknowledged writes surviving a killed PostgreSQL, reconnecting after it, and the
// password kept out of logs and errors. The PostgreSQL cases start one throwaway server per test process
// (tools/throwaway_postgres.sh: a new cluster in a temp dir on a unix socket only, stopped by its pid at the
// end) and fail with the reason where it cannot start (the bootstrap installs the server binaries): a skipped
// engine would let the suite pass without ever checking it.
#include "server/postgres_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <pqxx/pqxx>
#include <sstream>
#include <thread>

#include "server/backend.h"
#include "server/sqlite_schema.h"
#include "server/sqlite_store.h"
#include "server/backend_fixtures.h"
#include "throwaway_script.h"

namespace td {
namespace {

using testing::account;
using testing::kTitle;
using testing::TempDir;

// ------------------------------------------------------------------------------ the throwaway server

class ThrowawayPostgres {
 public:
  // The server of this test process, started on first use.
  static ThrowawayPostgres& instance() {
    static ThrowawayPostgres* server = new ThrowawayPostgres();  // stopped by the environment below
    return *server;
  }
  static ThrowawayPostgres* startedOrNull() { return started_; }

  bool available() const { return ready_; }
  const std::string& whyNot() const { return whyNot_; }

  std::string urlOf(const std::string& database) const {
    return "postgresql://" + user_ + "@/" + database + "?host=" + dir_ + "&port=" + port_;
  }

  // A new empty database for one test; its URL.
  std::string newDatabase() {
    const std::string name = "td_" + std::to_string(++databases_);
    pqxx::connection admin(urlOf("postgres"));
    pqxx::nontransaction tx(admin);
    tx.exec("CREATE DATABASE " + name);  // the name is this counter's, never outside text
    return urlOf(name);
  }

  // Every server process killed with SIGKILL, then started again on the same data (crash recovery).
  void crashAndRestart() {
    command("crash");
    ASSERT_EQ(readLine(), "crashed");
    command("start");
    ASSERT_TRUE(readLine().starts_with("ready ")) << "the server did not come back";
  }

  void stop() { script_.stop(); }

 private:
  ThrowawayPostgres() : script_("throwaway_postgres.sh") {
    started_ = this;
    std::istringstream words(script_.firstLine());
    std::string word;
    words >> word;
    if (word == "ready") {
      words >> dir_ >> port_ >> user_;
      ready_ = true;
      return;
    }
    whyNot_ = script_.firstLine();
  }

  void command(const char* text) { script_.command(text); }
  std::string readLine() { return script_.readLine(); }

  static inline ThrowawayPostgres* started_ = nullptr;
  testing::ThrowawayScript script_;
  bool ready_ = false;
  std::string whyNot_;
  std::string dir_, port_, user_;
  int databases_ = 0;
};

// Stops the server (if this process started one) after the last test; a process that dies instead closes the
// script's input, and the script stops the server all the same.
class ThrowawayPostgresEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (ThrowawayPostgres* server = ThrowawayPostgres::startedOrNull()) server->stop();
  }
};
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ThrowawayPostgresEnvironment);

// ------------------------------------------------------------------------------ the two engines

struct SqliteEngine {
  TempDir dir;
  bool ready(std::string*) { return true; }
  std::unique_ptr<Store> open() {
    SqliteStoreSettings s;
    s.path = SqliteStore::defaultPath(dir.path());
    return std::make_unique<SqliteStore>(s);
  }
  static int schemaVersionOf(Store& store) { return static_cast<SqliteStore&>(store).schemaVersion(); }
  static int currentVersion() { return sqliteSchemaVersion(); }
  void pretendANewerProgramWroteIt() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(SqliteStore::defaultPath(dir.path()).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 999", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
};

struct PostgresEngine {
  std::string url;
  bool ready(std::string* why) {
    ThrowawayPostgres& server = ThrowawayPostgres::instance();
    if (!server.available()) {
      *why = "PostgreSQL is not available here: " + server.whyNot();
      return false;
    }
    url = server.newDatabase();
    return true;
  }
  std::unique_ptr<Store> open() { return std::make_unique<PostgresStore>(PostgresStoreSettings{url, 4}); }
  static int schemaVersionOf(Store& store) { return static_cast<PostgresStore&>(store).schemaVersion(); }
  static int currentVersion() { return postgresSchemaVersion(); }
  void pretendANewerProgramWroteIt() {
    pqxx::connection c(url);
    pqxx::nontransaction tx(c);
    tx.exec("UPDATE schema_version SET version = 999");
  }
};

template <class Engine>
class StoreContract : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!engine.ready(&why)) GTEST_FAIL() << why;
    store = engine.open();
  }
  Engine engine;
  std::unique_ptr<Store> store;
};

struct EngineNames {
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, SqliteEngine> ? "Sqlite" : "Postgres";
  }
};
using Engines = ::testing::Types<SqliteEngine, PostgresEngine>;
TYPED_TEST_SUITE(StoreContract, Engines, EngineNames);

TYPED_TEST(StoreContract, NewStoreIsAtTheCurrentSchemaVersionAndReopensWithItsData) {
  EXPECT_EQ(TypeParam::schemaVersionOf(*this->store), TypeParam::currentVersion());
  ASSERT_TRUE(this->store->createAccount(account("P1")));
  this->store.reset();
  auto again = this->engine.open();  // runs no migration twice
  EXPECT_EQ(TypeParam::schemaVersionOf(*again), TypeParam::currentVersion());
  EXPECT_EQ(again->accountCount(), 1);
}

TYPED_TEST(StoreContract, RefusesADatabaseFromANewerProgram) {
  this->store.reset();
  this->engine.pretendANewerProgramWroteIt();
  EXPECT_THROW(this->engine.open(), StoreError);
}

TYPED_TEST(StoreContract, UniqueColumnsRefuseASecondAccount) {
  Store& store = *this->store;
  AccountRow a = account("P1");
  a.email = "a@example.com";
  a.customId = "guest-1";
  a.socialId = "fb-1";
  ASSERT_TRUE(store.createAccount(a));
  struct Case {
    const char* what;
    void (*change)(AccountRow&);
  };
  const Case cases[] = {
      {"same player id", [](AccountRow& r) { r.playerId = "P1"; }},
      {"same custom id", [](AccountRow& r) { r.customId = "guest-1"; }},
      {"same e-mail", [](AccountRow& r) { r.email = "a@example.com"; }},
      {"same social id", [](AccountRow& r) { r.socialId = "fb-1"; }},
  };
  for (const Case& c : cases) {
    AccountRow other = account(std::string("other-") + c.what);
    c.change(other);
    EXPECT_FALSE(store.createAccount(other)) << c.what;
  }
  EXPECT_EQ(store.accountCount(), 1);
  // Empty optional columns are NULL, so any number of accounts may lack them.
  EXPECT_TRUE(store.createAccount(account("P3")));
  EXPECT_TRUE(store.createAccount(account("P4")));
  EXPECT_FALSE(store.findAccount(AccountKey::Email, ""));
  EXPECT_EQ(store.findAccount(AccountKey::CustomId, "guest-1")->playerId, "P1");
  EXPECT_EQ(store.findAccount(AccountKey::Email, "a@example.com")->playerId, "P1");
  EXPECT_EQ(store.findAccount(AccountKey::SocialId, "fb-1")->playerId, "P1");
  auto p3 = store.findAccount(AccountKey::PlayerId, "P3");
  ASSERT_TRUE(p3);
  EXPECT_EQ(p3->email, "");
  EXPECT_EQ(store.accountByNo(p3->no)->playerId, "P3");
  EXPECT_FALSE(store.accountByNo(p3->no + 1000));
}

TYPED_TEST(StoreContract, EmailAddressesAreOneAccountWhateverTheirCase) {
  Store& store = *this->store;
  AccountRow a = account("P1");
  a.email = "Fay.Smith@Example.com";
  ASSERT_TRUE(store.createAccount(a));
  for (const char* spelling : {"Fay.Smith@Example.com", "fay.smith@example.com", "FAY.SMITH@EXAMPLE.COM"}) {
    auto found = store.findAccount(AccountKey::Email, spelling);
    ASSERT_TRUE(found) << spelling;
    EXPECT_EQ(found->playerId, "P1") << spelling;
    EXPECT_EQ(found->email, "Fay.Smith@Example.com") << spelling;  // kept as typed
    AccountRow other = account(std::string("P-") + spelling);
    other.email = spelling;
    EXPECT_FALSE(store.createAccount(other)) << spelling;
  }
  EXPECT_FALSE(store.findAccount(AccountKey::Email, "fay.smith@example.org"));
  EXPECT_EQ(store.accountCount(), 1);
}

TYPED_TEST(StoreContract, AnAccountsCredentialsGoTogetherAndItsCustomIdCanBeReplaced) {
  Store& store = *this->store;
  AccountRow a = account("P1");
  a.customId = "install-1";
  const AccountNo p1 = *store.createAccount(a);
  const AccountNo p2 = *store.createAccount(account("P2"));
  store.putCredential(CredentialRow{"d1", CredentialKind::Session, p1, "", 100});
  store.putCredential(CredentialRow{"d2", CredentialKind::RoomToken, p1, "app", 100});
  store.putCredential(CredentialRow{"d3", CredentialKind::Session, p2, "", 100});
  store.deleteAccountCredentials(p1);
  EXPECT_FALSE(store.findCredential("d1"));
  EXPECT_FALSE(store.findCredential("d2"));
  EXPECT_TRUE(store.findCredential("d3"));

  store.setCustomId(p1, "digest:abc");
  EXPECT_FALSE(store.findAccount(AccountKey::CustomId, "install-1"));
  EXPECT_EQ(store.findAccount(AccountKey::CustomId, "digest:abc")->no, p1);
}

TYPED_TEST(StoreContract, AccountColumnsRoundTrip) {
  Store& store = *this->store;
  AccountRow a = account("P1");
  a.displayName = "Ann \"the\" 'quick' ; DROP TABLE accounts; --";
  a.customId = "guest-ü";
  a.email = "ann@example.com";
  a.passwordHash = "$argon2id$v=19$m=8,t=1,p=1$abc$def";
  a.socialId = "fb-7";
  a.createdAtMs = 1'700'000'000'123;
  const AccountNo no = *store.createAccount(a);
  auto back = store.accountByNo(no);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->displayName, a.displayName);
  EXPECT_EQ(back->customId, a.customId);
  EXPECT_EQ(back->email, a.email);
  EXPECT_EQ(back->passwordHash, a.passwordHash);
  EXPECT_EQ(back->socialId, a.socialId);
  EXPECT_EQ(back->createdAtMs, a.createdAtMs);
  store.setDisplayName(no, "Bea");
  store.setPasswordHash(no, "$argon2id$new");
  EXPECT_EQ(store.accountByNo(no)->displayName, "Bea");
  EXPECT_EQ(store.accountByNo(no)->passwordHash, "$argon2id$new");
  EXPECT_EQ(store.accountCount(), 1);
}

TYPED_TEST(StoreContract, AccountNamesFollowTheAskedOrder) {
  Store& store = *this->store;
  const AccountNo a = *store.createAccount(account("P1"));
  const AccountNo b = *store.createAccount(account("P2"));
  store.setDisplayName(b, "Bea");
  const std::vector<AccountNo> asked{b, a + b + 100, a, b};
  auto names = store.accountNames(asked);
  ASSERT_EQ(names.size(), 4u);
  ASSERT_TRUE(names[0]);
  EXPECT_EQ(names[0]->playerId, "P2");
  EXPECT_EQ(names[0]->displayName, "Bea");
  EXPECT_FALSE(names[1]);
  EXPECT_EQ(names[2]->no, a);
  EXPECT_EQ(names[3]->no, b);
  EXPECT_TRUE(store.accountNames(std::vector<AccountNo>{}).empty());
}

TYPED_TEST(StoreContract, RecordWriteOverTheKeyLimitChangesNothing) {
  Store& store = *this->store;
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
  EXPECT_TRUE(data["b"].isPublic);
}

TYPED_TEST(StoreContract, TransactionThatThrowsLeavesNoTrace) {
  Store& store = *this->store;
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

// Inside one unit, a refused call (a taken id, a record over its limit) and a nested unit that threw undo their
// own part only; the rest of the unit is kept.
TYPED_TEST(StoreContract, RefusalsInsideATransactionUndoOnlyTheirOwnPart) {
  Store& store = *this->store;
  store.transaction([&] {
    const AccountNo no = *store.createAccount(account("P1"));
    EXPECT_FALSE(store.createAccount(account("P1")));
    std::vector<UserDataWrite> two{{"a", "1", true}, {"b", "2", true}};
    EXPECT_EQ(store.writeUserData(no, two, 1, 2), WriteOutcome::Done);
    std::vector<UserDataWrite> third{{"a", "changed", true}, {"c", "3", true}};
    EXPECT_EQ(store.writeUserData(no, third, 2, 2), WriteOutcome::LimitExceeded);
    EXPECT_THROW(store.transaction([&] {
      store.setDisplayName(no, "Gone");
      throw std::runtime_error("abandon the inner unit");
    }),
                 std::runtime_error);
    const AccountNo other = *store.createAccount(account("P2"));
    EXPECT_EQ(store.addFriend(no, other, 1), FriendAddOutcome::Added);
    EXPECT_EQ(store.addFriend(no, no, 1), FriendAddOutcome::LimitExceeded);
  });
  EXPECT_EQ(store.accountCount(), 2);
  auto p1 = store.findAccount(AccountKey::PlayerId, "P1");
  ASSERT_TRUE(p1);
  EXPECT_EQ(p1->displayName, "P1");
  auto data = store.readUserData(p1->no);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data["a"].value, "1");
  ASSERT_EQ(store.friends(p1->no).size(), 1u);
  EXPECT_EQ(store.friends(p1->no)[0].playerId, "P2");
}

TYPED_TEST(StoreContract, SocialIdMovesBetweenAccounts) {
  Store& store = *this->store;
  const AccountNo a = *store.createAccount(account("P1"));
  const AccountNo b = *store.createAccount(account("P2"));
  store.bindSocialId(a, "fb-1");
  EXPECT_EQ(store.findAccount(AccountKey::SocialId, "fb-1")->no, a);
  store.bindSocialId(b, "fb-1");
  EXPECT_EQ(store.findAccount(AccountKey::SocialId, "fb-1")->no, b);
  EXPECT_EQ(store.accountByNo(a)->socialId, "");
  store.bindSocialId(b, "fb-1");  // again: stays
  EXPECT_EQ(store.accountByNo(b)->socialId, "fb-1");
}

TYPED_TEST(StoreContract, StatisticsAreUpsertedAndAllVisited) {
  Store& store = *this->store;
  const AccountNo a = *store.createAccount(account("P1"));
  const AccountNo b = *store.createAccount(account("P2"));
  std::vector<std::pair<std::string, int64_t>> first{{"coins", 10}, {"wins", 1}};
  store.writeStatistics(a, first);
  std::vector<std::pair<std::string, int64_t>> second{{"coins", -5'000'000'000}};
  store.writeStatistics(a, second);
  std::vector<std::pair<std::string, int64_t>> third{{"coins", 7}};
  store.writeStatistics(b, third);
  std::map<std::pair<std::string, AccountNo>, int64_t> seen;
  store.forEachStatistic([&](const StatisticRow& r) { seen[{r.name, r.account}] = r.value; });
  const std::map<std::pair<std::string, AccountNo>, int64_t> expected{
      {{"coins", a}, -5'000'000'000}, {{"wins", a}, 1}, {{"coins", b}, 7}};
  EXPECT_EQ(seen, expected);
}

TYPED_TEST(StoreContract, FriendsKeepTheirOrderAndTheirLimit) {
  Store& store = *this->store;
  std::vector<AccountNo> no;
  for (int i = 0; i < 5; ++i) no.push_back(*store.createAccount(account("P" + std::to_string(i))));
  struct Case {
    AccountNo friendNo;
    FriendAddOutcome outcome;
  };
  const Case cases[] = {
      {no[3], FriendAddOutcome::Added},         {no[1], FriendAddOutcome::Added},
      {no[3], FriendAddOutcome::AlreadyFriend}, {no[2], FriendAddOutcome::Added},
      {no[4], FriendAddOutcome::LimitExceeded},  // the limit is 3
  };
  for (const Case& c : cases) EXPECT_EQ(store.addFriend(no[0], c.friendNo, 3), c.outcome) << c.friendNo;
  auto list = store.friends(no[0]);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].no, no[3]);
  EXPECT_EQ(list[1].no, no[1]);
  EXPECT_EQ(list[2].no, no[2]);
  EXPECT_TRUE(store.friends(no[1]).empty());  // one-way
  EXPECT_TRUE(store.removeFriend(no[0], no[1]));
  EXPECT_FALSE(store.removeFriend(no[0], no[1]));
  EXPECT_EQ(store.addFriend(no[0], no[4], 3), FriendAddOutcome::Added);
  list = store.friends(no[0]);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].playerId, "P4");
}

TYPED_TEST(StoreContract, ExpiredCredentialsAreSwept) {
  Store& store = *this->store;
  const AccountNo a = *store.createAccount(account("P1"));
  store.putCredential({"d1", CredentialKind::Session, a, "", 100});
  store.putCredential({"d2", CredentialKind::RoomToken, a, "app", 300});
  store.putCredential({"d3", CredentialKind::Session, a, "", 150});
  store.putCredential({"d3", CredentialKind::RecoveryCode, a, "again", 400});  // replaces
  EXPECT_EQ(store.deleteExpiredCredentials(200), 1);
  EXPECT_FALSE(store.findCredential("d1"));
  ASSERT_TRUE(store.findCredential("d2"));
  EXPECT_EQ(store.findCredential("d2")->scope, "app");
  EXPECT_EQ(store.findCredential("d2")->kind, CredentialKind::RoomToken);
  auto d3 = store.findCredential("d3");
  ASSERT_TRUE(d3);
  EXPECT_EQ(d3->kind, CredentialKind::RecoveryCode);
  EXPECT_EQ(d3->scope, "again");
  EXPECT_EQ(d3->expiresAtMs, 400);
  EXPECT_EQ(d3->account, a);
  store.deleteCredential("d3");
  EXPECT_FALSE(store.findCredential("d3"));
  EXPECT_EQ(store.deleteExpiredCredentials(1000), 1);
}

TYPED_TEST(StoreContract, OutboxKeepsItsOrder) {
  Store& store = *this->store;
  store.appendOutbox({0, "a@example.com", "first", "body 1", 5});
  store.appendOutbox({0, "b@example.com", "second", "line\nline", 6});
  auto mail = store.outbox();
  ASSERT_EQ(mail.size(), 2u);
  EXPECT_EQ(mail[0].subject, "first");
  EXPECT_EQ(mail[1].recipient, "b@example.com");
  EXPECT_EQ(mail[1].body, "line\nline");
  EXPECT_EQ(mail[1].createdAtMs, 6);
  EXPECT_LT(mail[0].id, mail[1].id);
}

// Several threads writing one record and one friends list at once: the limits hold as if one at a time.
TYPED_TEST(StoreContract, LimitsHoldUnderConcurrentWrites) {
  Store& store = *this->store;
  const AccountNo owner = *store.createAccount(account("owner"));
  std::vector<AccountNo> others;
  for (int i = 0; i < 8; ++i) others.push_back(*store.createAccount(account("F" + std::to_string(i))));
  constexpr std::size_t kMaxKeys = 10;
  constexpr std::size_t kMaxFriends = 3;
  std::atomic<int> written{0}, added{0}, failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      try {
        for (int i = 0; i < 5; ++i) {
          std::vector<UserDataWrite> w{{"t" + std::to_string(t) + "-" + std::to_string(i), "v", true}};
          if (store.writeUserData(owner, w, i, kMaxKeys) == WriteOutcome::Done) ++written;
        }
        if (store.addFriend(owner, others[t], kMaxFriends) == FriendAddOutcome::Added) ++added;
      } catch (const StoreError&) {
        ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(written.load(), static_cast<int>(kMaxKeys));
  EXPECT_EQ(store.readUserData(owner).size(), kMaxKeys);
  EXPECT_EQ(added.load(), static_cast<int>(kMaxFriends));
  EXPECT_EQ(store.friends(owner).size(), kMaxFriends);
}

// ------------------------------------------------------------------------------ PostgreSQL only

class PostgresStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!engine.ready(&why)) GTEST_FAIL() << why;
  }
  PostgresEngine engine;
};

TEST_F(PostgresStoreTest, EveryConnectionCommitsSynchronouslyWhateverTheDatabaseDefault) {
  {
    pqxx::connection c(engine.url);
    pqxx::nontransaction tx(c);
    tx.exec(std::string("ALTER DATABASE ") + c.dbname() + " SET synchronous_commit = off");
  }
  PostgresStore store({engine.url, 2});
  EXPECT_EQ(store.synchronousCommit(), "on");
  // And so do the connections opened later, for calls side by side.
  std::vector<std::thread> threads;
  std::vector<std::string> seen(2);
  for (int i = 0; i < 2; ++i) threads.emplace_back([&, i] { seen[i] = store.synchronousCommit(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"on", "on"}));
}

TEST_F(PostgresStoreTest, ServersStartingTogetherMigrateOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> opened{0};
  std::vector<std::string> errors(6);
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&, i] {
      try {
        PostgresStore store({engine.url, 1});
        if (store.schemaVersion() == postgresSchemaVersion()) ++opened;
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(opened.load(), 6);
  for (const std::string& e : errors) EXPECT_EQ(e, "");
  pqxx::connection c(engine.url);
  pqxx::nontransaction tx(c);
  EXPECT_EQ(tx.exec("SELECT COUNT(*) FROM schema_version")[0][0].as<int>(), 1);
}

// A write that returned is committed: it is there after every PostgreSQL process was killed without any
// shutdown, and the store that was open carries on by opening new connections.
TEST_F(PostgresStoreTest, AcknowledgedWritesSurviveAKilledPostgres) {
  PostgresStore store({engine.url, 2});
  const AccountNo no = *store.createAccount(account("P1"));
  for (int i = 0; i < 50; ++i) {
    std::vector<UserDataWrite> w{{"Coins", std::to_string(i), true}};
    ASSERT_EQ(store.writeUserData(no, w, i, 100), WriteOutcome::Done);
    std::vector<std::pair<std::string, int64_t>> s{{"coins", i}};
    store.writeStatistics(no, s);
  }
  ThrowawayPostgres::instance().crashAndRestart();

  // The pooled connection is gone: calls fail while PostgreSQL comes back, then the store reconnects.
  std::map<std::string, StoredValue> data;
  bool read = false;
  std::string lastError;
  for (int attempt = 0; attempt < 50 && !read; ++attempt) {
    try {
      data = store.readUserData(no);
      read = true;
    } catch (const StoreError& e) {
      lastError = e.what();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_TRUE(read) << "the store did not reconnect: " << lastError;
  EXPECT_EQ(data["Coins"].value, "49");

  PostgresStore reopened({engine.url, 2});
  testing::expectLastAcknowledgedWrite(reopened);
}

TEST(PostgresUrl, PasswordsAreMaskedForLogs) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://td@db.internal:5432/tumbledash", "postgresql://td@db.internal:5432/tumbledash"},
      {"postgresql://td:s3cret@db.internal:5432/tumbledash", "postgresql://td:***@db.internal:5432/tumbledash"},
      {"postgres://td:p@ss:w@rd@host/db", "postgres://td:***@host/db"},
      {"postgresql://td@/tumbledash?host=/run/pg&password=s3cret&port=5433",
       "postgresql://td@/tumbledash?host=/run/pg&password=***&port=5433"},
      {"postgresql://td:a@/db?password=b", "postgresql://td:***@/db?password=***"},
      {"host=/run/pg dbname=td password=s3cret user=td", "host=/run/pg dbname=td password=*** user=td"},
      {"postgresql:///tumbledash?host=/run/pg", "postgresql:///tumbledash?host=/run/pg"},
  };
  for (const auto& [url, masked] : cases) EXPECT_EQ(maskUrlPassword(url), masked) << url;
  EXPECT_TRUE(isPostgresUrl("postgresql://td@host/db"));
  EXPECT_TRUE(isPostgresUrl("postgres://td@host/db"));
  EXPECT_FALSE(isPostgresUrl("sqlite:///tmp/x"));
  EXPECT_FALSE(isPostgresUrl("/var/lib/tumbledash"));
}

TEST(PostgresUrl, AnUnreachableDatabaseIsAStoreErrorWithoutThePassword) {
  TempDir nowhere;
  try {
    PostgresStore store({"postgresql://td:s3cret-word@/tumbledash?host=" + nowhere.path().string() + "&connect_timeout=2", 1});
    FAIL() << "opened a database that is not there";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()).find("s3cret-word"), std::string::npos) << e.what();
  }
}

// The backend on PostgresStore: logins, a record written and read by another player, a leaderboard, and all
// of it still there for a second server process on the same database.
// The backend on each engine: logins, records, ranks around a player, and a second server on the same data.
TYPED_TEST(StoreContract, BackendLogsInWritesRecordsAndRanks) {
  ManualServiceClock clock;
  testing::FakeSocialVerifier social;
  const BackendSettings settings = testing::testBackendSettings();
  std::unique_ptr<Store> store = std::move(this->store);
  auto backend = std::make_unique<Backend>(*store, settings, clock, &social);

  std::vector<LoginResult> players;
  for (int i = 0; i < 4; ++i) {
    auto r = backend->loginWithCustomId(kTitle, "device-" + std::to_string(i), true);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r->newlyCreated);
    players.push_back(*r);
  }
  ASSERT_TRUE(backend->registerUser(kTitle, "ann@example.com", "ann-password").ok());
  auto ann = backend->loginWithEmail(kTitle, "ann@example.com", "ann-password");
  ASSERT_TRUE(ann.ok()) << ann.error().message;
  EXPECT_FALSE(backend->loginWithEmail(kTitle, "ann@example.com", "wrong-password").ok());

  ASSERT_TRUE(backend
                  ->updateUserData(players[0].sessionTicket, {{"PlayerName", "Ann"}, {"Coins", "5000"}},
                                   UserDataPermission::Public)
                  .ok());
  ASSERT_TRUE(
      backend->updateUserData(players[0].sessionTicket, {{"Secret", "mine"}}, UserDataPermission::Private).ok());
  auto seen = backend->getUserData(players[1].sessionTicket, players[0].playerId);
  ASSERT_TRUE(seen.ok());
  EXPECT_EQ(seen->at("Coins").value, "5000");
  EXPECT_FALSE(seen->contains("Secret"));
  EXPECT_EQ(backend->getUserData(players[0].sessionTicket, players[0].playerId)->at("Secret").value, "mine");

  const int coins[] = {300, 900, 100, 900};  // a tie between 1 and 3 goes to the older account
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(backend->updateStatistics(players[i].sessionTicket, {{"coinsLeaderboard", coins[i]}}).ok());
  auto expectRanking = [&](Backend& b) {
    auto top = b.getLeaderboard(players[0].sessionTicket, "coinsLeaderboard", 10);
    ASSERT_TRUE(top.ok());
    ASSERT_EQ(top->size(), 4u);
    const int order[] = {1, 3, 0, 2};
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ((*top)[n].position, n);
      EXPECT_EQ((*top)[n].playerId, players[order[n]].playerId);
      EXPECT_EQ((*top)[n].value, coins[order[n]]);
    }
    auto mine = b.getLeaderboardAroundPlayer(players[2].sessionTicket, "coinsLeaderboard", 1);
    ASSERT_TRUE(mine.ok());
    ASSERT_EQ(mine->size(), 1u);
    EXPECT_EQ((*mine)[0].position, 3);
  };
  expectRanking(*backend);

  // A second server on the same database: the accounts, sessions, records and ranks are all there.
  backend.reset();
  store.reset();
  store = this->engine.open();
  backend = std::make_unique<Backend>(*store, settings, clock, &social);
  auto again = backend->loginWithCustomId(kTitle, "device-0", true);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->playerId, players[0].playerId);
  EXPECT_FALSE(again->newlyCreated);
  EXPECT_EQ(backend->getUserData(players[1].sessionTicket, players[0].playerId)->at("PlayerName").value, "Ann");
  expectRanking(*backend);
}

}  // namespace
}  // namespace td
