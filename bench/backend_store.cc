// Backend on SQLite with a million accounts: record writes, the statistic write that follows every coin
// change, and the two leaderboard reads (top 100, around a player at any rank). For contrast, the rank of a
// player counted row by row in SQL, which is what the in-memory rank cache avoids.
//
// Run: bench_backend_store [--benchmark_filter=...]. TD_BENCH_ACCOUNTS overrides the number of accounts
// (default 1000000). The database is made in a temporary folder and removed at the end.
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
#include <string>
#include <vector>

#include "server/backend.h"
#include "server/sqlite_store.h"

namespace td {
namespace {

constexpr const char* kTitle = "AB12C";
constexpr const char* kStatistic = "coinsLeaderboard";
constexpr int kSessions = 2000;  // players with a session, spread over every rank

struct World {
  std::string dir;
  SystemServiceClock clock;
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<Backend> backend;
  std::vector<std::string> sessions;  // of accounts spread uniformly over the ranks
  int64_t accounts = 0;

  World() {
    accounts = 1000000;
    if (const char* n = std::getenv("TD_BENCH_ACCOUNTS")) accounts = std::max<int64_t>(1000, std::atoll(n));
    std::string pattern = (std::filesystem::temp_directory_path() / "td-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    SqliteStoreSettings s;
    s.path = SqliteStore::defaultPath(dir);
    store = std::make_unique<SqliteStore>(s);

    const auto t0 = std::chrono::steady_clock::now();
    std::mt19937_64 gen(7);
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
    std::fprintf(stderr, "seeded %lld accounts in %.0f ms; ranks rebuilt from the store in %.0f ms\n",
                 static_cast<long long>(accounts), ms(t1 - t0).count(), ms(t2 - t1).count());
  }
  ~World() {
    backend.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

World& world() {
  static World w;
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

void BM_RecordWrite(benchmark::State& state) {
  World& w = world();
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

void BM_StatisticWrite(benchmark::State& state) {
  World& w = world();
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

void BM_LeaderboardTop100(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    auto r = w.backend->getLeaderboard(w.sessions[0], kStatistic, 100);
    if (!r.ok() || r->size() != 100) state.SkipWithError("top 100 failed");
    benchmark::DoNotOptimize(r);
  }
}

// Count 1 (what the game asks) and 10, for players spread over all ranks, the bottom included.
void BM_LeaderboardAroundPlayer(benchmark::State& state) {
  World& w = world();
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
  World& w = world();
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

BENCHMARK(BM_RecordWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatisticWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeaderboardTop100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeaderboardAroundPlayer)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankByCountingRows)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
