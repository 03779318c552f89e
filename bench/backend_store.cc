// Backend with a million accounts, on SQLite and on PostgreSQL side by side: record writes, the statistic
// write that follows every coin change, and the two leaderboard reads (top 100, around a player at any rank).
// For contrast, the rank of a player counted row by row in SQL, which is what the in-memory rank cache avoids.
//
// Run: bench_backend_store [--benchmark_filter=...] (a filter of Sqlite or Postgres runs one engine).
// TD_BENCH_ACCOUNTS overrides the number of accounts (default 1000000). The SQLite database is made in a
// temporary folder; PostgreSQL is a throwaway server (tools/throwaway_postgres.sh, unix socket, synchronous
// commits as in production), or TD_BENCH_POSTGRES=postgresql://... names a database to fill instead (its
// tables are emptied first and left filled). The temporary ones are removed at the end. PostgreSQL is seeded
// in SQL (generate_series), SQLite through the Store.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "server/backend.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"
#include "tests/throwaway_script.h"

namespace td {
namespace {

constexpr const char* kTitle = "AB12C";
constexpr const char* kStatistic = "coinsLeaderboard";
constexpr int kSessions = 2000;  // players with a session, spread over every rank

enum class Engine { Sqlite, Postgres };

// The PostgreSQL of this run: the one named by TD_BENCH_POSTGRES, else a throwaway server.
std::string postgresUrl() {
  if (const char* url = std::getenv("TD_BENCH_POSTGRES")) return url;
  static testing::ThrowawayScript* server = new testing::ThrowawayScript("throwaway_postgres.sh");
  if (!server->ready()) {
    std::fprintf(stderr, "no PostgreSQL for the benchmark: %s\n", server->firstLine().c_str());
    std::exit(1);
  }
  std::string word, dir, port, user;
  std::istringstream(server->firstLine()) >> word >> dir >> port >> user;
  return "postgresql://" + user + "@/postgres?host=" + dir + "&port=" + port;
}

struct World {
  Engine engine;
  std::string dir;
  SystemServiceClock clock;
  std::unique_ptr<Store> store;
  std::unique_ptr<Backend> backend;
  std::vector<std::string> sessions;  // of accounts spread uniformly over the ranks
  int64_t accounts = 0;

  explicit World(Engine e) : engine(e) {
    accounts = 1000000;
    if (const char* n = std::getenv("TD_BENCH_ACCOUNTS")) accounts = std::max<int64_t>(1000, std::atoll(n));
    std::string pattern = (std::filesystem::temp_directory_path() / "td-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    const auto t0 = std::chrono::steady_clock::now();
    std::mt19937_64 gen(7);
    if (engine == Engine::Sqlite) {
      SqliteStoreSettings s;
      s.path = SqliteStore::defaultPath(dir);
      store = std::make_unique<SqliteStore>(s);
      seedSqlite(gen);
    } else {
      const std::string url = postgresUrl();
      store = std::make_unique<PostgresStore>(PostgresStoreSettings{url, 4});  // makes the tables
      seedPostgres(url);
    }
    const auto t1 = std::chrono::steady_clock::now();
    BackendSettings settings;
    settings.titleId = kTitle;
    settings.passwordHash = PasswordHashSettings::minimum();
    backend = std::make_unique<Backend>(*store, settings, clock);
    const auto t2 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSessions; ++i) {
      const int64_t pick = static_cast<int64_t>(gen() % static_cast<uint64_t>(accounts));
      sessions.push_back(backend->loginWithCustomId(kTitle, fmt::format("bench-{}", pick), false)->sessionTicket);
    }
    using ms = std::chrono::duration<double, std::milli>;
    std::fprintf(stderr, "%s: seeded %lld accounts in %.0f ms; ranks rebuilt from the store in %.0f ms\n",
                 engine == Engine::Sqlite ? "SQLite" : "PostgreSQL", static_cast<long long>(accounts),
                 ms(t1 - t0).count(), ms(t2 - t1).count());
  }

  // The same rows as SQLite's, written in one statement per table.
  void seedPostgres(const std::string& url) {
    pqxx::connection c(url);
    pqxx::work tx(c);
    tx.exec("TRUNCATE accounts, user_data, statistics, friends, credentials, outbox RESTART IDENTITY");
    const std::string n = std::to_string(accounts);
    tx.exec("INSERT INTO accounts(player_id, display_name, custom_id, created_at_ms) "
            "SELECT upper(lpad(to_hex(1152921504606846976 + i), 16, '0')), "
            "upper(lpad(to_hex(1152921504606846976 + i), 16, '0')), 'bench-' || i, i "
            "FROM generate_series(0, " + n + " - 1) AS i");
    tx.exec("INSERT INTO statistics(name, account_no, value) SELECT '" + std::string(kStatistic) +
            "', account_no, (hashtext(player_id)::bigint & 2147483647) % 5000000 FROM accounts");
    tx.commit();
    pqxx::nontransaction(c).exec("VACUUM ANALYZE");
  }

  void seedSqlite(std::mt19937_64& gen) {
    constexpr int64_t kBatch = 50000;
    for (int64_t first = 0; first < accounts; first += kBatch) {
      store->transaction([&] {
        for (int64_t i = first; i < std::min(accounts, first + kBatch); ++i) {
          AccountRow row;
          row.playerId = fmt::format("{:016X}", 0x1000000000000000ULL + static_cast<uint64_t>(i));
          row.displayName = row.playerId;
          row.customId = fmt::format("bench-{}", i);
          row.createdAtMs = i;
          const AccountNo no = *store->createAccount(row);
          std::vector<std::pair<std::string, int64_t>> coins{{kStatistic, static_cast<int64_t>(gen() % 5000000)}};
          store->writeStatistics(no, coins);
        }
      });
    }
  }
  ~World() {
    backend.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// One world per engine, made on first use and kept for the whole run (seeding a million rows is the slow part).
template <Engine E>
World& world() {
  static World w(E);
  return w;
}

// The slowest single call, in microseconds: a WAL checkpoint lands on some unlucky write.
class WorstCall {
 public:
  void start() { t0_ = std::chrono::steady_clock::now(); }
  void stop() {
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0_).count();
    worst_ = std::max(worst_, us);
  }
  double worst() const { return worst_; }

 private:
  std::chrono::steady_clock::time_point t0_;
  double worst_ = 0;
};

template <Engine E>
void BM_RecordWrite(benchmark::State& state) {
  World& w = world<E>();
  int64_t n = 0;
  WorstCall worst;
  for (auto _ : state) {
    const std::string& session = w.sessions[n % kSessions];
    worst.start();
    auto r = w.backend->updateUserData(session, {{"Coins", std::to_string(n)}, {"GamesPlayed", std::to_string(n / 3)}},
                                       UserDataPermission::Public);
    worst.stop();
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["worst_us"] = worst.worst();
}

template <Engine E>
void BM_StatisticWrite(benchmark::State& state) {
  World& w = world<E>();
  std::mt19937_64 gen(11);
  int64_t n = 0;
  WorstCall worst;
  for (auto _ : state) {
    const std::string& session = w.sessions[n++ % kSessions];
    const int32_t coins = static_cast<int32_t>(gen() % 5000000);
    worst.start();
    auto r = w.backend->updateStatistics(session, {{kStatistic, coins}});
    worst.stop();
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["worst_us"] = worst.worst();
}

template <Engine E>
void BM_LeaderboardTop100(benchmark::State& state) {
  World& w = world<E>();
  for (auto _ : state) {
    auto r = w.backend->getLeaderboard(w.sessions[0], kStatistic, 100);
    if (!r.ok() || r->size() != 100) state.SkipWithError("top 100 failed");
    benchmark::DoNotOptimize(r);
  }
}

// Count 1 (what the game asks) and 10, for players spread over all ranks, the bottom included.
template <Engine E>
void BM_LeaderboardAroundPlayer(benchmark::State& state) {
  World& w = world<E>();
  const int count = static_cast<int>(state.range(0));
  int64_t n = 0;
  for (auto _ : state) {
    auto r = w.backend->getLeaderboardAroundPlayer(w.sessions[n++ % kSessions], kStatistic, count);
    if (!r.ok() || r->empty()) state.SkipWithError("around player failed");
    benchmark::DoNotOptimize(r);
  }
}

// What the rank cache replaces: COUNT(*) of the better rows (a walk over them), for a player in the lower part.
void BM_RankByCountingRows(benchmark::State& state) {
  World& w = world<Engine::Sqlite>();
  sqlite3* db = nullptr;
  sqlite3_open_v2(SqliteStore::defaultPath(w.dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value > ?2", -1, &stmt, nullptr);
  for (auto _ : state) {
    sqlite3_bind_text(stmt, 1, kStatistic, -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, 1000000);  // about 80% of the rows are better
    sqlite3_step(stmt);
    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

constexpr Engine Sqlite = Engine::Sqlite;
constexpr Engine Postgres = Engine::Postgres;
BENCHMARK_TEMPLATE(BM_RecordWrite, Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RecordWrite, Postgres)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_StatisticWrite, Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_StatisticWrite, Postgres)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LeaderboardTop100, Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LeaderboardTop100, Postgres)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LeaderboardAroundPlayer, Sqlite)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LeaderboardAroundPlayer, Postgres)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankByCountingRows)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
