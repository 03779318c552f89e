// Load driver for tumbledash-server over loopback, and the same fan-out against Redis for comparison.
//
//   bench_server_load idle   --port P --server-pid PID [--sessions N]
//   bench_server_load fanout --port P [--rooms R] [--rate HZ] [--seconds S]
//   bench_server_load redis  --port P [--channels C] [--rate HZ] [--seconds S]
//
// Every client is a real socket driven by coroutines on a few io_contexts (one thread each, --threads), never a
// thread per client.
//  - idle: N sessions say hello and wait; the server's VmRSS is read; they sign in as guests
//    (loginWithCustomId) and idle; VmRSS again; they all close; VmRSS once more. Printed: sessions held and KiB
//    per session (growth of the server's resident memory from before the first connection to N signed-in
//    sessions, divided by N). A connection the server has not welcomed within --open-timeout counts as refused
//    (a server at its file limit leaves it in the listen queue); sessions waiting between the phases ping the
//    server, which drops silent sockets.
//  - fanout: R rooms of four signed-in players (room connect with a room token, one creates the room, three
//    join it). One player per room raises event 50 at --rate per second with a text content carrying its send
//    time; the other three receive it. Measured over --seconds after --warmup: deliveries per second and the
//    send-to-receipt latency (steady_clock, same process).
//  - redis: the same shape against redis-server: per channel one publisher connection and three subscriber
//    connections, PUBLISH at --rate per second with the same content, over a small RESP client of our own.
// No game rules run: the traffic measured is the room events of matches of four, not the moves inside them.
// Without arguments it prints this usage and exits 0.
#include <utility>  // before asio's awaitable under g++ 12

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using error_code = boost::system::error_code;

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
Clock::time_point atNs(int64_t ns) { return Clock::time_point(std::chrono::nanoseconds(ns)); }

struct Options {
  std::string mode;
  std::string host = "127.0.0.1";
  int port = 0;
  int serverPid = 0;
  int sessions = 1000;
  int threads = 2;
  int concurrency = 256;  // connections being opened at once, all threads together
  int rooms = 1000;       // fanout: rooms of four; redis: channels with three subscribers
  double rate = 10;       // events per second per sender
  double seconds = 10;
  double warmup = 2;
  int payload = 32;  // bytes of event content (text) / PUBLISH message
  double phaseTimeout = 180;
  double openTimeout = 10;  // idle: seconds a connection may take to be welcomed
  std::string title;  // empty: the server must run without --title
  std::string appId = "00000000-0000-0000-0000-000000000000";
  std::string appVersion = "1.0_com.tumbledash.mobile";
};

void usage() {
  std::printf(
      "usage: bench_server_load MODE --port PORT [options]\n"
      "  idle    open --sessions N (default 1000) signed-in guest sessions, report the server's VmRSS growth\n"
      "          (needs --server-pid PID)\n"
      "  fanout  --rooms R (default 1000) rooms of four, one sender per room at --rate HZ (default 10)\n"
      "  redis   the same fan-out through redis-server: --rooms channels, three subscribers each\n"
      "options: --host H (default 127.0.0.1) --threads T (io_contexts, default 2) --concurrency C (default 256)\n"
      "         --seconds S (default 10) --warmup S (default 2) --payload BYTES (default 32) --title ID\n"
      "         --open-timeout S (idle: a connection not welcomed within S, default 10, counts as refused)\n"
      "         --phase-timeout S (default 180)\n");
}

// ------------------------------------------------------------------------------------------ shared state

struct Stats {
  uint64_t sent = 0;       // sends whose send time is inside the window
  uint64_t delivered = 0;  // receipts of those sends
  uint64_t received = 0;   // every receipt
  std::vector<int64_t> latencyNs;
};

struct Counters {
  std::atomic<int> opened{0}, signedIn{0}, ready{0}, failed{0}, dropped{0};
  std::atomic<bool> stopping{false};
  std::mutex errorMutex;
  std::string firstError;
  void fail(const std::string& what) {
    failed.fetch_add(1);
    std::lock_guard lock(errorMutex);
    if (firstError.empty()) firstError = what;
  }
};

// Seconds between two wake-ups of the sessions waiting at a gate: a session that reads nothing there sends a
// ping at each, so that the server (which drops a socket silent for --pong-timeout, 25 s by default) keeps it
// through a long phase.
constexpr int kGateTickSeconds = 5;

struct Worker {
  asio::io_context io{1};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread thread;
  Stats stats;
  asio::steady_timer gate{io};  // sessions wait here between idle phases
  bool gateOpen = false;
  std::vector<std::function<void()>> killers;  // hard close of every socket of this worker

  void start() {
    work.emplace(io.get_executor());
    gate.expires_at(Clock::time_point::max());
    // Until the gate opens, the sessions waiting at it wake every few seconds (waitGate's tick).
    asio::co_spawn(io, [this]() -> awaitable<void> {
      asio::steady_timer tick(io);
      while (!gateOpen) {
        tick.expires_after(std::chrono::seconds(kGateTickSeconds));
        error_code ec;
        co_await tick.async_wait(asio::redirect_error(use_awaitable, ec));
        if (ec) co_return;
        gate.cancel();
      }
    }, asio::detached);
    thread = std::thread([this] { io.run(); });
  }
  void openGate() {
    asio::post(io, [this] {
      gateOpen = true;
      gate.cancel();
    });
  }
  // Returns when the gate opens or at the next tick (every kGateTickSeconds until it opens).
  awaitable<void> gateOpenOrTick() {
    if (gateOpen) co_return;
    error_code ec;
    co_await gate.async_wait(asio::redirect_error(use_awaitable, ec));
  }
  awaitable<void> waitGate() {
    while (!gateOpen) co_await gateOpenOrTick();
  }
  void killAll() {
    asio::post(io, [this] {
      for (auto& k : killers) k();
    });
  }
  void finish() {
    work.reset();
    io.stop();
    if (thread.joinable()) thread.join();
  }
};

// No TIME_WAIT left behind on the client side: a reset instead of a FIN, so that runs can follow each other.
void hardClose(tcp::socket& s) {
  error_code ec;
  s.set_option(asio::socket_base::linger(true, 0), ec);
  s.close(ec);
}

bool waitFor(const std::function<bool()>& done, double timeoutSeconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

long readRssKiB(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Content: the send time in nanoseconds, 20 digits, padded with 'x' to the payload size.
std::string payloadAt(int64_t sendNs, int size) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%020lld", static_cast<long long>(sendNs));
  std::string s(digits);
  if (static_cast<int>(s.size()) < size) s.append(size - s.size(), 'x');
  return s;
}

struct Window {
  int64_t firstSendNs = 0, startNs = 0, endNs = 0, stopNs = 0;  // sends from first to stop; counted in [start, end)
};

void record(Stats& st, const Window& w, int64_t sendNs, int64_t recvNs) {
  ++st.received;
  if (sendNs < w.startNs || sendNs >= w.endNs) return;
  ++st.delivered;
  st.latencyNs.push_back(recvNs - sendNs);
}

int64_t parseDigits(std::string_view s, std::size_t at) {
  int64_t v = 0;
  for (std::size_t i = at; i < s.size() && i < at + 20; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// The sender's schedule: one send every period from its first time; a sender more than five periods late
// skips ahead rather than bursting (what it actually sent is what is counted).
awaitable<void> paced(Worker& wk, const Window& w, int64_t firstNs, int64_t periodNs,
                      std::function<awaitable<void>(int64_t sendNs)> sendOne) {
  asio::steady_timer timer(wk.io);
  int64_t k = 0;
  for (;;) {
    int64_t due = firstNs + k * periodNs;
    if (due >= w.stopNs) co_return;
    timer.expires_at(atNs(due));
    error_code ec;
    co_await timer.async_wait(asio::redirect_error(use_awaitable, ec));
    const int64_t now = nowNs();
    if (now - due > 5 * periodNs) k = (now - firstNs) / periodNs;
    co_await sendOne(now);
    if (now >= w.startNs && now < w.endNs) ++wk.stats.sent;
    ++k;
  }
}

// ------------------------------------------------------------------------------------------ our server

constexpr std::string_view kRaisePrefix = "{\"type\":\"room\",\"verb\":\"raiseEvent\",\"args\":[50,\"";

struct WsClient {
  websocket::stream<tcp::socket> ws;
  beast::flat_buffer buffer;
  int64_t nextCall = 1;
  std::string playerId;
  explicit WsClient(asio::io_context& io) : ws(io) {}

  awaitable<void> open(const Options& o, const tcp::endpoint& server) {
    co_await ws.next_layer().async_connect(server, use_awaitable);
    ws.next_layer().set_option(tcp::no_delay(true));
    ws.auto_fragment(false);
    const std::string host = o.host + ":" + std::to_string(o.port);
    const std::string target = "/";
    co_await ws.async_handshake(host, target, use_awaitable);
    const Json hello = {{"type", "hello"}, {"protocol", 1}, {"client", "bench_server_load"}};
    co_await send(hello);
    const std::function<bool(const Json&)> welcome = [](const Json& m) { return m.value("type", "") == "welcome"; };
    co_await readUntil(welcome);
  }
  awaitable<void> sendText(const std::string& text) {
    ws.text(true);
    co_await ws.async_write(asio::buffer(text), use_awaitable);
  }
  awaitable<void> send(const Json& message) { co_await sendText(message.dump()); }
  awaitable<std::string> readText() {
    buffer.clear();
    co_await ws.async_read(buffer, use_awaitable);
    co_return beast::buffers_to_string(buffer.data());
  }
  // Reads until a message matches; an error or a refusal from the server ends the session.
  awaitable<Json> readUntil(const std::function<bool(const Json&)>& wanted) {
    for (;;) {
      Json m = Json::parse(co_await readText());
      const std::string type = m.value("type", "");
      if (type == "error" || type == "refused" || type == "shutdown") throw std::runtime_error(m.dump());
      if (wanted(m)) co_return m;
    }
  }
  awaitable<Json> call(const std::string& op, Json args) {
    const int64_t id = nextCall++;
    const Json request = {{"type", "call"}, {"id", id}, {"op", op}, {"args", std::move(args)}};
    co_await send(request);
    const std::function<bool(const Json&)> answer = [id](const Json& m) {
      return m.value("type", "") == "answer" && m.value("id", int64_t{-1}) == id;
    };
    Json a = co_await readUntil(answer);
    if (a.contains("error")) throw std::runtime_error(op + ": " + a["error"].dump());
    co_return a["value"];
  }
  awaitable<void> login(const Options& o, const std::string& customId) {
    Json args = Json::array();
    args.push_back(o.title);
    args.push_back(customId);
    args.push_back(true);
    Json v = co_await call("loginWithCustomId", std::move(args));
    playerId = v.at("playerId").get<std::string>();
  }
  awaitable<Json> roomEvent(std::string wanted, std::vector<std::string> failures) {
    const std::function<bool(const Json&)> match = [&](const Json& m) {
      if (m.value("type", "") != "room" || !m.contains("event")) return false;
      const std::string e = m["event"].get<std::string>();
      for (const auto& f : failures)
        if (e == f) throw std::runtime_error("room: " + m.dump());
      return e == wanted;
    };
    co_return co_await readUntil(match);
  }
  awaitable<void> roomVerb(std::string verb, Json args) {
    Json m = Json::object();
    m["type"] = "room";
    m["verb"] = std::move(verb);
    m["args"] = std::move(args);
    co_await send(m);
  }
  awaitable<void> roomConnect(const Options& o) {
    Json tokenArgs = Json::array();
    tokenArgs.push_back(o.appId);
    const std::string token = (co_await call("getRoomServiceToken", std::move(tokenArgs))).get<std::string>();
    Json auth = {{"userId", playerId}, {"parameters", {{"username", playerId}, {"Token", token}}}};
    Json args = Json::array();
    args.push_back(std::move(auth));
    args.push_back(o.appVersion);
    co_await roomVerb("connect", std::move(args));
    std::vector<std::string> failures = {"onCustomAuthenticationFailed", "onDisconnected"};
    co_await roomEvent("onConnectedToMaster", std::move(failures));
  }
  void kill() { hardClose(ws.next_layer()); }
};

struct Run {
  Options o;
  tcp::endpoint server;
  std::vector<std::unique_ptr<Worker>> workers;
  Counters counters;
  std::string tag = std::to_string(getpid()) + "-" + std::to_string(nowNs() % 1000000007);

  explicit Run(Options opts) : o(std::move(opts)), server(asio::ip::make_address(o.host), static_cast<uint16_t>(o.port)) {
    for (int i = 0; i < std::max(1, o.threads); ++i) workers.push_back(std::make_unique<Worker>());
  }
  void start() {
    for (auto& w : workers) w->start();
  }
  void finish() {
    for (auto& w : workers) w->finish();
  }
  void killAll() {
    counters.stopping = true;
    for (auto& w : workers) w->killAll();
  }
  template <class F>
  void spawn(Worker& w, F f) {
    asio::co_spawn(w.io, std::move(f), asio::detached);
  }
  Stats merged() {
    Stats all;
    for (auto& w : workers) {
      all.sent += w->stats.sent;
      all.delivered += w->stats.delivered;
      all.received += w->stats.received;
      all.latencyNs.insert(all.latencyNs.end(), w->stats.latencyNs.begin(), w->stats.latencyNs.end());
    }
    return all;
  }
};

// Hands out indexes 0..count-1 to `parallel` opener coroutines per worker; item i lives on worker i % T.
void forEachIndexed(Run& run, int count, std::function<awaitable<void>(Worker&, int)> body) {
  const int T = static_cast<int>(run.workers.size());
  const int perWorker = std::max(1, run.o.concurrency / T);
  for (int t = 0; t < T; ++t) {
    Worker& w = *run.workers[t];
    auto next = std::make_shared<int>(t);
    for (int j = 0; j < perWorker; ++j)
      run.spawn(w, [&run, &w, next, count, T, body]() -> awaitable<void> {
        while (*next < count) {
          const int i = *next;
          *next += T;
          co_await body(w, i);
        }
      });
  }
}

// Keeps reading (Beast answers the server's pings while a read is pending); `onText` sees every message.
awaitable<void> holdOpen(Run& run, std::shared_ptr<WsClient> c, std::function<void(const std::string&)> onText) {
  try {
    for (;;) {
      c->buffer.clear();
      co_await c->ws.async_read(c->buffer, use_awaitable);
      if (onText) onText(beast::buffers_to_string(c->buffer.data()));
    }
  } catch (const std::exception& e) {
    if (!run.counters.stopping) {
      run.counters.dropped.fetch_add(1);
      run.counters.fail(std::string("dropped: ") + e.what());
    }
  }
}

int runIdle(const Options& o) {
  if (o.serverPid <= 0) {
    std::fprintf(stderr, "idle: --server-pid PID is needed to read the server's memory\n");
    return 2;
  }
  Run run(o);
  auto& k = run.counters;
  const long rssBefore = readRssKiB(o.serverPid);
  std::printf("idle: server pid %d VmRSS before: %ld KiB\n", o.serverPid, rssBefore);
  const auto t0 = Clock::now();
  run.start();
  forEachIndexed(run, o.sessions, [&run](Worker& w, int i) -> awaitable<void> {
    auto c = std::make_shared<WsClient>(w.io);
    w.killers.push_back([c] { c->kill(); });
    // A server at its limit (file descriptors) leaves a connection in its listen queue: after --open-timeout
    // it counts as refused instead of holding the phase up.
    auto opened = std::make_shared<bool>(false), late = std::make_shared<bool>(false);
    auto deadline = std::make_shared<asio::steady_timer>(w.io);
    deadline->expires_after(std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(run.o.openTimeout)));
    deadline->async_wait([c, opened, late](error_code ec) {
      if (ec || *opened) return;
      *late = true;
      c->kill();
    });
    try {
      co_await c->open(run.o, run.server);
      *opened = true;
      deadline->cancel();
      run.counters.opened.fetch_add(1);
    } catch (const std::exception& e) {
      deadline->cancel();
      run.counters.fail(*late ? "open: not taken within " + std::to_string(run.o.openTimeout) + " s"
                              : std::string("open: ") + e.what());
      co_return;
    }
    // The rest of this session's life goes on without holding an opener's place.
    run.spawn(w, [&run, &w, c, i]() -> awaitable<void> {
      try {
        while (!w.gateOpen) {
          co_await w.gateOpenOrTick();
          if (!w.gateOpen) co_await c->ws.async_ping({}, use_awaitable);
        }
      } catch (const std::exception& e) {
        run.counters.fail(std::string("waiting: ") + e.what());
        co_return;
      }
      if (run.counters.stopping) co_return;
      try {
        co_await c->login(run.o, "load-" + run.tag + "-" + std::to_string(i));
        run.counters.signedIn.fetch_add(1);
      } catch (const std::exception& e) {
        run.counters.fail(std::string("login: ") + e.what());
        co_return;
      }
      co_await holdOpen(run, c, nullptr);
    });
  });
  const bool allOpen = waitFor([&] { return k.opened + k.failed >= o.sessions; }, o.phaseTimeout);
  const double openSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long rssWelcomed = readRssKiB(o.serverPid);
  const int opened = k.opened;
  std::printf("idle: %d sessions open and welcomed in %.1f s%s; VmRSS %ld KiB\n", opened, openSeconds,
              allOpen ? "" : " (phase timed out)", rssWelcomed);

  const auto t1 = Clock::now();
  for (auto& w : run.workers) w->openGate();
  const bool allSigned = waitFor([&] { return k.signedIn + k.failed >= o.sessions; }, o.phaseTimeout);
  const double signSeconds = std::chrono::duration<double>(Clock::now() - t1).count();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long rssSigned = readRssKiB(o.serverPid);
  const int held = k.signedIn - k.dropped;
  std::printf("idle: %d sessions signed in (guest logins) in %.1f s%s; VmRSS %ld KiB\n", k.signedIn.load(),
              signSeconds, allSigned ? "" : " (phase timed out)", rssSigned);

  run.killAll();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const long rssClosed = readRssKiB(o.serverPid);
  run.finish();
  std::printf("idle: all closed; VmRSS 3 s later %ld KiB (kept by the store, its cache and the allocator)\n",
              rssClosed);
  if (k.failed) std::printf("idle: %d failures, first: %s\n", k.failed.load(), k.firstError.c_str());
  const double perOpen = opened > 0 ? double(rssWelcomed - rssBefore) / opened : 0;
  const double perLogin = held > 0 ? double(rssSigned - rssWelcomed) / held : 0;
  const double perSession = held > 0 ? double(rssSigned - rssBefore) / held : 0;
  std::printf("idle: KiB per session %.2f (WebSocket and hello %.2f, then guest login %.2f)\n", perSession, perOpen,
              perLogin);
  std::printf(
      "result mode=idle asked=%d held=%d failed=%d rss_before_kib=%ld rss_welcomed_kib=%ld rss_signed_kib=%ld "
      "rss_closed_kib=%ld kib_per_session=%.2f kib_per_open=%.2f kib_per_login=%.2f\n",
      o.sessions, held, k.failed.load(), rssBefore, rssWelcomed, rssSigned, rssClosed, perSession, perOpen, perLogin);
  return held == o.sessions ? 0 : 1;
}

Window windowFor(const Options& o) {
  Window w;
  w.firstSendNs = nowNs() + 500'000'000;
  w.startNs = w.firstSendNs + static_cast<int64_t>(o.warmup * 1e9);
  w.endNs = w.startNs + static_cast<int64_t>(o.seconds * 1e9);
  w.stopNs = w.endNs + 200'000'000;  // a little past the window, so the window's last sends meet the same load
  return w;
}

void printFanout(const char* system, const Options& o, Run& run, int sessions, double setupSeconds) {
  Stats s = run.merged();
  std::sort(s.latencyNs.begin(), s.latencyNs.end());
  auto pct = [&](double p) {
    if (s.latencyNs.empty()) return 0.0;
    std::size_t i = std::min(s.latencyNs.size() - 1, static_cast<std::size_t>(p * (s.latencyNs.size() - 1) + 0.5));
    return s.latencyNs[i] / 1e6;
  };
  const double sentPerS = s.sent / o.seconds;
  const double delPerS = s.delivered / o.seconds;
  std::printf("%s: %d connections set up in %.1f s; %d groups of one sender and three receivers\n", system, sessions,
              setupSeconds, o.rooms);
  std::printf("%s: over %.1f s: %.0f sends/s, %.0f deliveries/s (expected %.0f), latency p50 %.3f ms p99 %.3f ms "
              "max %.3f ms\n",
              system, o.seconds, sentPerS, delPerS, 3 * sentPerS, pct(0.5), pct(0.99), pct(1.0));
  if (run.counters.failed)
    std::printf("%s: %d failures, first: %s\n", system, run.counters.failed.load(), run.counters.firstError.c_str());
  std::printf(
      "result mode=%s groups=%d connections=%d rate=%g seconds=%g payload=%d sends_per_s=%.0f deliveries_per_s=%.0f "
      "expected_per_s=%.0f p50_ms=%.3f p99_ms=%.3f max_ms=%.3f failed=%d\n",
      o.mode.c_str(), o.rooms, sessions, o.rate, o.seconds, o.payload, sentPerS, delPerS, 3 * sentPerS, pct(0.5),
      pct(0.99), pct(1.0), run.counters.failed.load());
}

// The measured part of a fan-out run, the same for both servers: once every group is ready the window is
// set and the gates open; after it the workers stop and the figures are printed.
int measureFanout(const char* mode, const char* label, const char* groups, Run& run, Window& window,
                  Clock::time_point t0) {
  const Options& o = run.o;
  auto& k = run.counters;
  const bool allReady = waitFor([&] { return k.ready + k.failed >= o.rooms; }, o.phaseTimeout);
  const double setupSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (!allReady || k.ready < o.rooms) {
    std::printf("%s: only %d of %d %s ready (%d failures, first: %s)\n", mode, k.ready.load(), o.rooms, groups,
                k.failed.load(), k.firstError.c_str());
    run.killAll();
    run.finish();
    return 1;
  }
  window = windowFor(o);  // written before the gates open: the workers read it after their gate
  for (auto& w : run.workers) w->openGate();
  std::this_thread::sleep_until(atNs(window.stopNs) + std::chrono::seconds(1));
  run.killAll();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.finish();
  printFanout(label, o, run, 4 * o.rooms, setupSeconds);
  return k.failed ? 1 : 0;
}

int runFanout(const Options& o) {
  Run run(o);
  const auto window = std::make_shared<Window>();
  const int64_t periodNs = static_cast<int64_t>(1e9 / o.rate);
  const auto t0 = Clock::now();
  run.start();
  // Per room: the creator signs in, connects to the room service and creates the room; then the three others
  // join it. When every room is full the main thread sets the window and opens the gates.
  forEachIndexed(run, o.rooms, [&run, window, periodNs](Worker& w, int r) -> awaitable<void> {
    const std::string roomName = "load-" + run.tag + "-" + std::to_string(r);
    std::vector<std::shared_ptr<WsClient>> members;
    try {
      for (int p = 0; p < 4; ++p) {
        auto c = std::make_shared<WsClient>(w.io);
        w.killers.push_back([c] { c->kill(); });
        members.push_back(c);
        co_await c->open(run.o, run.server);
        co_await c->login(run.o, roomName + "-p" + std::to_string(p));
        co_await c->roomConnect(run.o);
        Json args;
        if (p == 0) {
          Json options = {{"maxPlayers", 4}, {"isOpen", true}, {"isVisible", false},
                          {"customProperties", Json::object()}, {"lobbyProperties", Json::array()}};
          Json args = Json::array();
          args.push_back(roomName);
          args.push_back(std::move(options));
          co_await c->roomVerb("createRoom", std::move(args));
          std::vector<std::string> failures = {"onCreateRoomFailed", "onDisconnected"};
          co_await c->roomEvent("onJoinedRoom", std::move(failures));
        } else {
          Json args = Json::array();
          args.push_back(roomName);
          co_await c->roomVerb("joinRoom", std::move(args));
          std::vector<std::string> failures = {"onJoinRoomFailed", "onDisconnected"};
          co_await c->roomEvent("onJoinedRoom", std::move(failures));
        }
      }
    } catch (const std::exception& e) {
      run.counters.fail("room " + roomName + ": " + e.what());
      co_return;
    }
    run.counters.ready.fetch_add(1);
    Stats& st = w.stats;
    for (int p = 1; p < 4; ++p)
      run.spawn(w, holdOpen(run, members[p], [&st, window](const std::string& text) {
        static constexpr std::string_view kMark = "\"args\":[50,\"";
        const int64_t now = nowNs();
        const auto at = text.find(kMark);
        if (at == std::string::npos) return;
        const int64_t sendNs = parseDigits(text, at + kMark.size());
        if (sendNs > 0) record(st, *window, sendNs, now);
      }));
    auto sender = members[0];
    run.spawn(w, holdOpen(run, sender, nullptr));
    run.spawn(w, [&run, &w, sender, window, periodNs, r]() -> awaitable<void> {
      co_await w.waitGate();
      if (run.counters.stopping) co_return;
      const int64_t first = window->firstSendNs + (periodNs * r) / std::max(1, run.o.rooms);
      try {
        co_await paced(w, *window, first, periodNs, [&](int64_t sendNs) -> awaitable<void> {
          const std::string text = std::string(kRaisePrefix) + payloadAt(sendNs, run.o.payload) + "\"]}";
          co_await sender->sendText(text);
        });
      } catch (const std::exception& e) {
        if (!run.counters.stopping) run.counters.fail(std::string("send: ") + e.what());
      }
    });
  });
  return measureFanout("fanout", "tumbledash", "rooms", run, *window, t0);
}

// ------------------------------------------------------------------------------------------ Redis

std::string resp(std::initializer_list<std::string_view> parts) {
  std::string s = "*" + std::to_string(parts.size()) + "\r\n";
  for (auto p : parts) {
    s += "$" + std::to_string(p.size()) + "\r\n";
    s.append(p);
    s += "\r\n";
  }
  return s;
}

// One RESP value at the front of `in` (a simple value, an integer, a bulk string or a flat array of those).
// Returns the bytes it took, 0 when incomplete; the bulk strings and simple values go to `parts`.
std::size_t parseResp(std::string_view in, std::vector<std::string_view>& parts) {
  parts.clear();
  std::size_t pos = 0;
  auto line = [&](std::string_view& out) {
    const auto end = in.find("\r\n", pos);
    if (end == std::string_view::npos) return false;
    out = in.substr(pos, end - pos);
    pos = end + 2;
    return true;
  };
  std::function<bool()> one = [&]() -> bool {
    std::string_view l;
    if (!line(l) || l.empty()) return false;
    const char kind = l[0];
    const long n = std::strtol(std::string(l.substr(1)).c_str(), nullptr, 10);
    if (kind == '+' || kind == '-' || kind == ':') {
      parts.push_back(l);
      return true;
    }
    if (kind == '$') {
      if (n < 0) return true;
      if (in.size() < pos + n + 2) return false;
      parts.push_back(in.substr(pos, n));
      pos += n + 2;
      return true;
    }
    if (kind == '*') {
      for (long i = 0; i < n; ++i)
        if (!one()) return false;
      return true;
    }
    throw std::runtime_error("unexpected RESP reply: " + std::string(l));
  };
  return one() ? pos : 0;
}

using ValueHandler = std::function<bool(const std::vector<std::string_view>&)>;

struct RedisConn {
  tcp::socket socket;
  std::string in;
  std::vector<std::string_view> parts;
  explicit RedisConn(asio::io_context& io) : socket(io) {}
  awaitable<void> open(const tcp::endpoint& server) {
    co_await socket.async_connect(server, use_awaitable);
    socket.set_option(tcp::no_delay(true));
  }
  awaitable<void> write(std::string text) { co_await asio::async_write(socket, asio::buffer(text), use_awaitable); }
  // Calls onValue for every complete value; returns when onValue says stop.
  awaitable<void> readValues(const ValueHandler& onValue) {
    char chunk[16384];
    for (;;) {
      std::size_t used;
      while ((used = parseResp(in, parts)) > 0) {
        const bool more = onValue(parts);
        in.erase(0, used);
        if (!more) co_return;
      }
      const std::size_t n = co_await socket.async_read_some(asio::buffer(chunk), use_awaitable);
      in.append(chunk, n);
    }
  }
  void kill() { hardClose(socket); }
};

int runRedis(const Options& o) {
  Run run(o);
  const auto window = std::make_shared<Window>();
  const int64_t periodNs = static_cast<int64_t>(1e9 / o.rate);
  const auto t0 = Clock::now();
  run.start();
  forEachIndexed(run, o.rooms, [&run, window, periodNs](Worker& w, int r) -> awaitable<void> {
    const std::string channel = "load-" + run.tag + "-" + std::to_string(r);
    std::vector<std::shared_ptr<RedisConn>> subs;
    auto pub = std::make_shared<RedisConn>(w.io);
    w.killers.push_back([pub] { pub->kill(); });
    try {
      for (int p = 0; p < 3; ++p) {
        auto s = std::make_shared<RedisConn>(w.io);
        w.killers.push_back([s] { s->kill(); });
        subs.push_back(s);
        co_await s->open(run.server);
        const std::string subscribe = resp({"SUBSCRIBE", channel});
        co_await s->write(subscribe);
        const ValueHandler subscribed = [](const std::vector<std::string_view>& v) {
          if (!v.empty() && v[0] == "subscribe") return false;
          throw std::runtime_error("SUBSCRIBE answered otherwise");
        };
        co_await s->readValues(subscribed);
      }
      co_await pub->open(run.server);
    } catch (const std::exception& e) {
      run.counters.fail("channel " + channel + ": " + e.what());
      co_return;
    }
    run.counters.ready.fetch_add(1);
    Stats& st = w.stats;
    for (auto& s : subs)
      run.spawn(w, [&run, s, &st, window]() -> awaitable<void> {
        try {
          const ValueHandler onMessage = [&](const std::vector<std::string_view>& v) {
            const int64_t now = nowNs();
            if (v.size() == 3 && v[0] == "message") {
              const int64_t sendNs = parseDigits(v[2], 0);
              if (sendNs > 0) record(st, *window, sendNs, now);
            }
            return true;
          };
          co_await s->readValues(onMessage);
        } catch (const std::exception& e) {
          if (!run.counters.stopping) run.counters.fail(std::string("subscriber: ") + e.what());
        }
      });
    // The publisher's answers (subscriber counts) are read and checked as they come.
    run.spawn(w, [&run, pub]() -> awaitable<void> {
      try {
        const ValueHandler onAnswer = [](const std::vector<std::string_view>& v) {
          if (v.size() != 1 || v[0] != ":3")
            throw std::runtime_error("PUBLISH answered " + std::string(v.empty() ? std::string_view() : v[0]));
          return true;
        };
        co_await pub->readValues(onAnswer);
      } catch (const std::exception& e) {
        if (!run.counters.stopping) run.counters.fail(std::string("publisher: ") + e.what());
      }
    });
    run.spawn(w, [&run, &w, pub, channel, window, periodNs, r]() -> awaitable<void> {
      co_await w.waitGate();
      if (run.counters.stopping) co_return;
      const int64_t first = window->firstSendNs + (periodNs * r) / std::max(1, run.o.rooms);
      try {
        co_await paced(w, *window, first, periodNs, [&](int64_t sendNs) -> awaitable<void> {
          const std::string payload = payloadAt(sendNs, run.o.payload);
          std::string command = resp({"PUBLISH", channel, payload});
          co_await pub->write(std::move(command));
        });
      } catch (const std::exception& e) {
        if (!run.counters.stopping) run.counters.fail(std::string("publish: ") + e.what());
      }
    });
  });
  return measureFanout("redis", "redis", "channels", run, *window, t0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    usage();
    return 0;
  }
  Options o;
  o.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "bench_server_load: %s needs a value\n", a.c_str());
      return 2;
    }
    const std::string v = argv[++i];
    if (a == "--host") o.host = v;
    else if (a == "--port") o.port = std::atoi(v.c_str());
    else if (a == "--server-pid") o.serverPid = std::atoi(v.c_str());
    else if (a == "--sessions") o.sessions = std::atoi(v.c_str());
    else if (a == "--threads") o.threads = std::atoi(v.c_str());
    else if (a == "--concurrency") o.concurrency = std::atoi(v.c_str());
    else if (a == "--rooms" || a == "--channels") o.rooms = std::atoi(v.c_str());
    else if (a == "--rate") o.rate = std::atof(v.c_str());
    else if (a == "--seconds") o.seconds = std::atof(v.c_str());
    else if (a == "--warmup") o.warmup = std::atof(v.c_str());
    else if (a == "--payload") o.payload = std::max(20, std::atoi(v.c_str()));
    else if (a == "--phase-timeout") o.phaseTimeout = std::atof(v.c_str());
    else if (a == "--open-timeout") o.openTimeout = std::atof(v.c_str());
    else if (a == "--title") o.title = v;
    else {
      std::fprintf(stderr, "bench_server_load: unknown option %s\n", a.c_str());
      usage();
      return 2;
    }
  }
  if (o.port <= 0 || o.rate <= 0 || o.seconds <= 0) {
    usage();
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    if (o.mode == "idle") return runIdle(o);
    if (o.mode == "fanout") return runFanout(o);
    if (o.mode == "redis") return runRedis(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_server_load: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "bench_server_load: unknown mode %s\n", o.mode.c_str());
  usage();
  return 2;
}
