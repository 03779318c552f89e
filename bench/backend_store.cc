// Backend with a million accounts, on SQLite and on PostgreSQL side by side: record writes, the statistic
// write that follows every coin change, and the two leaderboard reads (top 100, around a player at any rank).
// For contrast, the rank of a player counted row by row in SQL, which is what the in-memory rank cache avoids.
//
// Beside the leaderboard reads, the same reads of a Redis sorted set holding the same million values
// (ZREVRANGE 0 99 WITHSCORES; ZREVRANK and the ZREVRANGE around it): redis-server is started on a free
// loopback port by this benchmark and stopped by its pid. Each Redis read reports its round trip as the time
// and Redis's own server-side time per call (INFO commandstats) as redis_server_us; without redis-server the
// Redis benchmarks say they skipped.
//
// Run: bench_backend_store [--benchmark_filter=...] (a filter of Sqlite or Postgres runs one engine).
// TD_BENCH_ACCOUNTS overrides the number of accounts (default 1000000). The SQLite database is made in a
// temporary folder; PostgreSQL is a throwaway server (tools/throwaway_postgres.sh, unix socket, synchronous
// commits as in production), or TD_BENCH_POSTGRES=postgresql://... names a database to fill instead (its
// tables are emptied first and left filled). The temporary ones are removed at the end. PostgreSQL is seeded
// in SQL (generate_series), SQLite through the Store.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pqxx/pqxx>

#include "platform/engine/data_dir.h"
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
  std::vector<int64_t> values;  // the statistic of account i, for the Redis copy
  TempFolder dir{"td-bench-"};
  SystemServiceClock clock;
  std::unique_ptr<Store> store;
  std::unique_ptr<Backend> backend;
  std::vector<std::string> sessions;  // of accounts spread uniformly over the ranks
  int64_t accounts = 0;

  explicit World(Engine e) : engine(e) {
    accounts = 1000000;
    if (const char* n = std::getenv("TD_BENCH_ACCOUNTS")) accounts = std::max<int64_t>(1000, std::atoll(n));
    const auto t0 = std::chrono::steady_clock::now();
    std::mt19937_64 gen(7);
    if (engine == Engine::Sqlite) {
      SqliteStoreSettings s;
      s.path = SqliteStore::defaultPath(dir.path().string());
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
          values.push_back(coins[0].second);
          store->writeStatistics(no, coins);
        }
      });
    }
  }
  ~World() {
    backend.reset();
    store.reset();
  }
};

// One world per engine, made on first use and kept for the whole run (seeding a million rows is the slow part).
template <Engine E>
World& world() {
  static World w(E);
  return w;
}

// The slowest single call, in microseconds: its wall time, the CPU time this thread spent in it (a wall time
// far above it waited: for the disk, a lock, or the scheduler of a busy machine), how often the thread gave
// up the CPU during it (worst_blocked: it slept, on a lock or for I/O) or had it taken away (worst_preempted:
// the machine's other work ran), and how many calls took longer than 1 ms.
class WorstCall {
 public:
  void start() {
    t0_ = std::chrono::steady_clock::now();
    cpu0_ = threadCpuUs();
    switches0_ = threadSwitches();
  }
  void stop() {
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0_).count();
    if (us > 1000) ++overMs_;
    if (us > worst_) {
      worst_ = us;
      worstCpu_ = threadCpuUs() - cpu0_;
      const Switches now = threadSwitches();
      worstBlocked_ = now.blocked - switches0_.blocked;
      worstPreempted_ = now.preempted - switches0_.preempted;
    }
  }
  void report(benchmark::State& state) const {
    state.counters["worst_us"] = worst_;
    state.counters["worst_cpu_us"] = worstCpu_;
    state.counters["worst_blocked"] = static_cast<double>(worstBlocked_);
    state.counters["worst_preempted"] = static_cast<double>(worstPreempted_);
    state.counters["over_1ms"] = static_cast<double>(overMs_);
  }

 private:
  struct Switches {
    long blocked = 0, preempted = 0;
  };
  static double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
  }
  static Switches threadSwitches() {
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return Switches{ru.ru_nvcsw, ru.ru_nivcsw};
  }
  std::chrono::steady_clock::time_point t0_;
  double cpu0_ = 0;
  Switches switches0_;
  double worst_ = 0, worstCpu_ = 0;
  long worstBlocked_ = 0, worstPreempted_ = 0;
  int64_t overMs_ = 0;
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
  worst.report(state);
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
  worst.report(state);
}

// The first statistic write after the store was idle for longer than a checkpoint turn: the checkpoint then
// copied the whole WAL, so this write starts the WAL over from its beginning, which SQLite does with an fsync
// of the WAL's new header (synchronous=NORMAL syncs nothing else on a write).
void BM_StatisticWriteAfterIdle(benchmark::State& state) {
  World& w = world<Engine::Sqlite>();
  std::mt19937_64 gen(17);
  int64_t n = 0;
  WorstCall worst;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(SqliteStoreSettings{}.checkpointIntervalMs * 3 / 2));
    state.ResumeTiming();
    const int32_t coins = static_cast<int32_t>(gen() % 5000000);
    worst.start();
    auto r = w.backend->updateStatistics(w.sessions[n++ % kSessions], {{kStatistic, coins}});
    worst.stop();
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
  }
  worst.report(state);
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
  sqlite3_open_v2(SqliteStore::defaultPath(w.dir.path().string()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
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

// ------------------------------------------------------------------------------------------ Redis

// A blocking client of Redis's protocol, enough for the commands below.
class RedisClient {
 public:
  bool connect(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RedisClient() {
    if (fd_ >= 0) close(fd_);
  }
  // Queues one command; flush() sends everything queued.
  void queue(const std::vector<std::string>& args) {
    out_ += fmt::format("*{}\r\n", args.size());
    for (auto& a : args) out_ += fmt::format("${}\r\n{}\r\n", a.size(), a);
  }
  bool flush() {
    for (size_t sent = 0; sent < out_.size();) {
      const ssize_t n = ::send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    out_.clear();
    return true;
  }
  // Reads one reply; its text (a bulk or simple string, an integer, or the elements of an array joined by
  // "\n"). False on an error reply or a lost connection.
  bool reply(std::string* text) {
    std::string line;
    if (!readLine(&line) || line.empty()) return false;
    const char kind = line[0];
    const std::string rest = line.substr(1);
    if (kind == '-') return false;
    if (kind == '+' || kind == ':') return assign(text, rest);
    if (kind == '$') {
      const long n = std::atol(rest.c_str());
      if (n < 0) return assign(text, "");
      std::string body;
      if (!readBytes(static_cast<size_t>(n) + 2, &body)) return false;
      return assign(text, body.substr(0, static_cast<size_t>(n)));
    }
    if (kind == '*') {
      const long n = std::atol(rest.c_str());
      std::string all, one;
      for (long i = 0; i < n; ++i) {
        if (!reply(&one)) return false;
        all += (i ? "\n" : "") + one;
      }
      return assign(text, all);
    }
    return false;
  }
  bool command(const std::vector<std::string>& args, std::string* text = nullptr) {
    queue(args);
    std::string ignored;
    return flush() && reply(text ? text : &ignored);
  }

 private:
  static bool assign(std::string* text, std::string value) {
    if (text) *text = std::move(value);
    return true;
  }
  bool fill() {
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    in_.append(buf, static_cast<size_t>(n));
    return true;
  }
  bool readLine(std::string* line) {
    size_t end;
    while ((end = in_.find("\r\n", pos_)) == std::string::npos)
      if (!fill()) return false;
    *line = in_.substr(pos_, end - pos_);
    consume(end + 2);
    return true;
  }
  bool readBytes(size_t n, std::string* out) {
    while (in_.size() - pos_ < n)
      if (!fill()) return false;
    *out = in_.substr(pos_, n);
    consume(pos_ + n);
    return true;
  }
  void consume(size_t to) {
    pos_ = to;
    if (pos_ > (1 << 20)) {
      in_.erase(0, pos_);
      pos_ = 0;
    }
  }
  int fd_ = -1;
  std::string out_, in_;
  size_t pos_ = 0;
};

int freeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// redis-server on a free loopback port with the world's values in one sorted set ("member" = the account's
// player id); started once, stopped at exit by its pid. `skipped` says why there is none.
struct RedisWorld {
  pid_t pid = -1;
  int port = 0;
  std::string skipped;
  std::unique_ptr<RedisClient> client;
  std::vector<std::string> members;  // of the accounts with a session, spread over the ranks

  RedisWorld() {
    World& w = world<Engine::Sqlite>();
    if (access("/usr/bin/redis-server", X_OK) != 0) {
      skipped = "redis-server is not installed";
      return;
    }
    port = freeLoopbackPort();
    pid = fork();
    if (pid == 0) {
      const std::string p = std::to_string(port);
      execl("/usr/bin/redis-server", "redis-server", "--port", p.c_str(), "--bind", "127.0.0.1", "--save", "",
            "--appendonly", "no", "--logfile", "/dev/null", static_cast<char*>(nullptr));
      _exit(127);
    }
    client = std::make_unique<RedisClient>();
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
      usleep(50000);
      client = std::make_unique<RedisClient>();
      up = client->connect(port) && client->command({"PING"});
    }
    if (!up) {
      skipped = "redis-server did not start";
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    constexpr size_t kPerCommand = 1000;
    for (size_t first = 0; first < w.values.size(); first += kPerCommand) {
      std::vector<std::string> args{"ZADD", "lb"};
      for (size_t i = first; i < std::min(w.values.size(), first + kPerCommand); ++i) {
        args.push_back(std::to_string(w.values[i]));
        args.push_back(fmt::format("{:016X}", 0x1000000000000000ULL + i));
      }
      client->queue(args);
    }
    client->flush();
    std::string ignored;
    for (size_t first = 0; first < w.values.size(); first += kPerCommand) client->reply(&ignored);
    std::mt19937_64 gen(13);
    for (int i = 0; i < kSessions; ++i)
      members.push_back(fmt::format("{:016X}", 0x1000000000000000ULL + gen() % w.values.size()));
    std::fprintf(stderr, "redis-server (pid %d, port %d): %zu members loaded in %.0f ms\n", pid, port, w.values.size(),
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  ~RedisWorld() {
    client.reset();
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  // Redis's own time per call of `command` since the last reset, in microseconds.
  double serverMicrosPerCall(const std::string& command) {
    std::string info;
    if (!client->command({"INFO", "commandstats"}, &info)) return 0;
    const std::string key = "cmdstat_" + command + ":";
    const size_t at = info.find(key);
    if (at == std::string::npos) return 0;
    const size_t per = info.find("usec_per_call=", at);
    return per == std::string::npos ? 0 : std::atof(info.c_str() + per + 14);
  }
};

RedisWorld& redisWorld() {
  static RedisWorld r;
  return r;
}

void BM_RedisTop100(benchmark::State& state) {
  RedisWorld& r = redisWorld();
  if (!r.skipped.empty()) {
    state.SkipWithError(("skipped: " + r.skipped).c_str());
    return;
  }
  r.client->command({"CONFIG", "RESETSTAT"});
  std::string reply;
  for (auto _ : state)
    if (!r.client->command({"ZREVRANGE", "lb", "0", "99", "WITHSCORES"}, &reply)) state.SkipWithError("ZREVRANGE failed");
  state.counters["redis_server_us"] = r.serverMicrosPerCall("zrevrange");
}

// As the backend's around-player read: the player's rank, then the `count` entries centred on it.
void BM_RedisAroundPlayer(benchmark::State& state) {
  RedisWorld& r = redisWorld();
  if (!r.skipped.empty()) {
    state.SkipWithError(("skipped: " + r.skipped).c_str());
    return;
  }
  const long count = static_cast<long>(state.range(0));
  r.client->command({"CONFIG", "RESETSTAT"});
  int64_t n = 0;
  std::string rank, reply;
  for (auto _ : state) {
    if (!r.client->command({"ZREVRANK", "lb", r.members[n++ % r.members.size()]}, &rank)) state.SkipWithError("ZREVRANK failed");
    if (count > 1) {
      const long first = std::max(0L, std::atol(rank.c_str()) - (count - 1) / 2);
      r.client->command({"ZREVRANGE", "lb", std::to_string(first), std::to_string(first + count - 1), "WITHSCORES"}, &reply);
    }
  }
  state.counters["redis_server_us"] =
      r.serverMicrosPerCall("zrevrank") + (count > 1 ? r.serverMicrosPerCall("zrevrange") : 0.0);
}

constexpr Engine Sqlite = Engine::Sqlite;
constexpr Engine Postgres = Engine::Postgres;
BENCHMARK_TEMPLATE(BM_RecordWrite, Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RecordWrite, Postgres)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_StatisticWrite, Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_StatisticWrite, Postgres)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatisticWriteAfterIdle)->Unit(benchmark::kMicrosecond)->Iterations(8);
BENCHMARK_TEMPLATE(BM_LeaderboardTop100, Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LeaderboardTop100, Postgres)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LeaderboardAroundPlayer, Sqlite)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LeaderboardAroundPlayer, Postgres)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedisTop100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedisAroundPlayer)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankByCountingRows)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace td

BENCHMARK_MAIN();
