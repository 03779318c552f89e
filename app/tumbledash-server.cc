// tumbledash-server: the hosted services (backend, room hub, chat hub) that many copies of the game on many
// machines share, over WebSocket (docs/protocol.md), with GET /healthz and GET /metrics on the same port.
//
//   tumbledash-server [--config FILE] [--listen HOST:PORT] [--data DIR | --db postgresql://USER@HOST:PORT/DB]
//                     [--tls-cert FILE --tls-key FILE] [--redis redis://HOST:PORT] ...
//
// With --redis the node joins a cluster of nodes on one Redis and (with --db) one PostgreSQL: every node's
// lobby is shared, a player is forwarded to a room on another node (docs/cluster.md).
//
// Settings come from the config file (JSON with comments, keys as the long flags without "--"; an unknown key
// is refused) and then the flags. Port 0 picks a free port; the bound address is printed as "listening on
// HOST:PORT". SIGTERM or SIGINT drains: no new connections, every client is told and leaves its rooms, queued
// store writes finish, exit 0. Log lines go to stderr (the journal, under the packaged unit).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"
#include "server/cluster/cluster.h"
#include "server/hosted_services.h"
#include "server/house_ads.h"
#include "server/id_token_verifier.h"
#include "server/postgres_store.h"
#include "server/net/service_front.h"
#include "server/net/websocket_server.h"

namespace {

struct Options {
  std::string listen = "127.0.0.1:7350";
  std::string data = "tumbledash-server-data";
  std::string db;  // postgresql://... : the store is in PostgreSQL (PostgresStore) instead of SQLite under data
  int dbConnections = 8;
  std::string tlsCert, tlsKey;
  // I/O threads: one per core up to 8 (each carries its share of the sockets; fewer cores, fewer threads).
  int ioThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  int workers = 4;
  std::string hashCost = "interactive";  // interactive | minimum
  std::string durability = "full";       // full | normal
  double maxFrameBytes = 4096;
  double maxOutgoingMessages = 64;
  double maxMessagesPerSecond = 50;
  double pingSeconds = 15;
  double pongTimeoutSeconds = 25;
  double maxSessions = 50000;
  std::string titleId;
  // The game signs in again on a new connection and asks for its seat within this time (the room hub's
  // default, and the game's own grace).
  double rejoinGraceSeconds = 60;
  std::string redis;  // redis://... : join the cluster of nodes sharing that Redis
  std::string nodeId;
  int leaseMs = 6000;
  std::string houseAds;  // folder of the house ads (server/house_ads.h); empty: none
  std::string socialIssuer, socialClientId;  // the identity provider whose ID tokens social logins bring
};

// One table of settings: name (a flag "--name" and a config key "name"), help, and where it goes.
struct Setting {
  const char* name;
  const char* help;
  std::string* text = nullptr;
  double* number = nullptr;
  int* integer = nullptr;
};

std::vector<Setting> settingsOf(Options& o) {
  return {
      {"listen", "HOST:PORT to listen on (default 127.0.0.1:7350; port 0 picks a free one)", &o.listen},
      {"data", "folder of the SQLite store (default ./tumbledash-server-data)", &o.data},
      {"db", "keep the store in PostgreSQL instead: postgresql://USER[:PASSWORD]@HOST:PORT/DB or, on a unix "
             "socket, postgresql://USER@/DB?host=/socket/dir (default: none, SQLite under --data)", &o.db},
      {"db-connections", "PostgreSQL connections at most (default 8)", nullptr, nullptr, &o.dbConnections},
      {"tls-cert", "PEM certificate chain: serve wss:// and https://", &o.tlsCert},
      {"tls-key", "PEM private key of the certificate", &o.tlsKey},
      {"threads", "I/O threads (default: one per core, 2 to 8)", nullptr, nullptr, &o.ioThreads},
      {"workers", "threads running backend calls (default 4)", nullptr, nullptr, &o.workers},
      {"hash-cost", "password hashing cost: interactive (default) or minimum (tests only)", &o.hashCost},
      {"durability", "SQLite store writes: full (default; an acknowledged write survives a power cut) or normal "
                     "(survives a crash of the server); with --db every commit is synchronous", &o.durability},
      {"title", "the only title id logins may name (default: any)", &o.titleId},
      {"max-frame-bytes", "largest message a client may send (default 4096)", nullptr, &o.maxFrameBytes},
      {"max-outgoing", "messages queued for a slow reader before it is disconnected (default 64)", nullptr,
       &o.maxOutgoingMessages},
      {"max-rate", "messages per second a client may send (default 50)", nullptr, &o.maxMessagesPerSecond},
      {"ping", "seconds between pings (default 15)", nullptr, &o.pingSeconds},
      {"pong-timeout", "seconds without a frame before a socket is dropped (default 25)", nullptr,
       &o.pongTimeoutSeconds},
      {"max-sessions", "open sessions at most (default 50000)", nullptr, &o.maxSessions},
      {"rejoin-grace", "seconds a player whose connection was lost in a running match keeps the seat (default 60; "
                       "0: the seat leaves at once)", nullptr, &o.rejoinGraceSeconds},
      {"redis", "join the cluster of nodes sharing this Redis: redis://[:PASSWORD@]HOST:PORT[/DB] (default: none, "
                "a node alone; give every node the same --db postgresql://...)", &o.redis},
      {"node-id", "this node's name in the cluster (default: a random one)", &o.nodeId},
      {"lease-ms", "a dead node's rooms leave the shared lobby within this time (default 6000)", nullptr, nullptr,
       &o.leaseMs},
      {"house-ads", "folder of the house ads served under /ServerVelmora/ (house-ads.txt and Android_PNG/; "
                    "default: none)", &o.houseAds},
      {"social-issuer", "the OpenID Connect issuer whose signed ID tokens social logins bring (default: none, "
                        "social logins are refused)", &o.socialIssuer},
      {"social-client-id", "the game's client id at that issuer: the audience its ID tokens must name",
       &o.socialClientId},
  };
}

void usage(Options& o) {
  std::printf("usage: tumbledash-server [--config FILE] [--OPTION VALUE]...\n  --config FILE  a JSON file of the options below\n");
  for (const Setting& s : settingsOf(o)) std::printf("  --%-16s %s\n", s.name, s.help);
}

bool assign(const Setting& s, const std::string& value) {
  try {
    if (s.text) *s.text = value;
    else if (s.number) *s.number = std::stod(value);
    else if (s.integer) *s.integer = std::stoi(value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool readConfig(Options& o, const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "tumbledash-server: cannot read %s\n", path.c_str());
    return false;
  }
  // Comments (// and /* */) are allowed: the packaged default config explains every key where it stands.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false, true);
  if (!doc.is_object()) {
    std::fprintf(stderr, "tumbledash-server: %s is not a JSON object\n", path.c_str());
    return false;
  }
  const std::vector<Setting> settings = settingsOf(o);
  // A misspelt key would otherwise leave its setting at the default without a word.
  for (const auto& item : doc.items()) {
    const std::string& key = item.key();  // not a structured binding: clang's lambdas cannot capture one
    if (std::none_of(settings.begin(), settings.end(), [&](const Setting& s) { return key == s.name; })) {
      std::fprintf(stderr, "tumbledash-server: %s: unknown setting \"%s\"\n", path.c_str(), key.c_str());
      return false;
    }
  }
  for (const Setting& s : settings) {
    auto it = doc.find(s.name);
    if (it == doc.end()) continue;
    const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
    if (!assign(s, value)) {
      std::fprintf(stderr, "tumbledash-server: %s: %s has a wrong value\n", path.c_str(), s.name);
      return false;
    }
  }
  return true;
}

std::mutex logMutex;
void logLine(const std::string& line) {
  std::lock_guard lock(logMutex);
  std::fprintf(stderr, "%s\n", line.c_str());
}

volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int sig) { stopSignal = sig; }

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(o);
      return 0;
    }
    if (a == "--config" && i + 1 < argc) {
      if (!readConfig(o, argv[++i])) return 2;
      continue;
    }
    bool known = false;
    for (const Setting& s : settingsOf(o)) {
      if (a != std::string("--") + s.name) continue;
      known = true;
      if (i + 1 >= argc || !assign(s, argv[++i])) {
        std::fprintf(stderr, "tumbledash-server: %s needs a valid value\n", a.c_str());
        return 2;
      }
    }
    if (!known) {
      std::fprintf(stderr, "tumbledash-server: unknown option %s\n", a.c_str());
      usage(o);
      return 2;
    }
  }
  const auto colon = o.listen.rfind(':');
  if (colon == std::string::npos) {
    std::fprintf(stderr, "tumbledash-server: --listen wants HOST:PORT\n");
    return 2;
  }
  if (o.tlsCert.empty() != o.tlsKey.empty()) {
    std::fprintf(stderr, "tumbledash-server: --tls-cert and --tls-key go together\n");
    return 2;
  }

  if (!o.db.empty() && !td::isPostgresUrl(o.db)) {
    std::fprintf(stderr, "tumbledash-server: --db wants a postgresql:// URL\n");
    return 2;
  }
  // Where the store is, for the log lines: never with its password.
  const std::string storeName = o.db.empty() ? o.data : td::maskUrlPassword(o.db);

  std::error_code ec;
  if (o.db.empty()) {
    std::filesystem::create_directories(o.data, ec);
    std::filesystem::permissions(o.data, std::filesystem::perms::owner_all, ec);
  }

  if (o.socialIssuer.empty() != o.socialClientId.empty()) {
    std::fprintf(stderr, "tumbledash-server: --social-issuer and --social-client-id go together\n");
    return 2;
  }
  static const td::SystemServiceClock serviceClock;
  std::unique_ptr<td::IdTokenVerifier> idTokens;
  if (!o.socialIssuer.empty()) {
    idTokens = std::make_unique<td::IdTokenVerifier>(
        td::IdTokenVerifierSettings{o.socialIssuer, o.socialClientId}, serviceClock,
        td::httpGetBody,
        logLine);
  }

  td::HostedServicesSettings hs;
  hs.dataDir = o.data;
  hs.social = idTokens.get();
  hs.durability = o.durability == "normal" ? td::SqliteStoreSettings::Durability::Normal
                                           : td::SqliteStoreSettings::Durability::Full;
  hs.backend.titleId = o.titleId;
  hs.room.rejoinGraceMillis = static_cast<int64_t>(std::max(0.0, o.rejoinGraceSeconds) * 1000);
  hs.backend.passwordHash =
      o.hashCost == "minimum" ? td::PasswordHashSettings::minimum() : td::PasswordHashSettings::interactive();
  std::unique_ptr<td::HostedServices> services;
  try {
    if (o.db.empty()) {
      services = std::make_unique<td::HostedServices>(hs);
    } else {
      td::PostgresStoreSettings pg;
      pg.url = o.db;
      pg.poolSize = o.dbConnections;
      services = std::make_unique<td::HostedServices>(std::make_unique<td::PostgresStore>(pg), hs);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tumbledash-server: cannot open the store in %s: %s\n", storeName.c_str(), e.what());
    return 1;
  }

  std::unique_ptr<td::Cluster> cluster;
  if (!o.redis.empty()) {
    if (!td::isRedisUrl(o.redis)) {
      std::fprintf(stderr, "tumbledash-server: --redis wants a redis:// URL\n");
      return 2;
    }
    if (o.db.empty()) logLine("tumbledash-server: --redis without --db: this node's accounts are its own");
    td::ClusterSettings cs;
    cs.redisUrl = o.redis;
    cs.nodeId = o.nodeId;
    cs.leaseMs = o.leaseMs;
    cs.heartbeatMs = std::max(100, o.leaseMs / 3);
    cs.log = logLine;
    try {
      cluster = std::make_unique<td::Cluster>(*services, cs);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tumbledash-server: cannot join the cluster: %s\n", e.what());
      return 1;
    }
  }

  td::ServiceFront front(*services, o.workers, logLine);
  std::unique_ptr<td::HouseAds> houseAds;
  if (!o.houseAds.empty()) {
    houseAds = std::make_unique<td::HouseAds>(td::HouseAdsSettings{.folder = o.houseAds}, logLine);
    front.setHouseAds(houseAds.get());
  }
  td::WebSocketServerSettings ws;
  ws.host = o.listen.substr(0, colon);
  if (ws.host.size() > 2 && ws.host.front() == '[' && ws.host.back() == ']') ws.host = ws.host.substr(1, ws.host.size() - 2);
  ws.port = static_cast<uint16_t>(std::atoi(o.listen.c_str() + colon + 1));
  ws.threads = o.ioThreads;
  ws.tlsCertFile = o.tlsCert;
  ws.tlsKeyFile = o.tlsKey;
  ws.maxFrameBytes = static_cast<std::size_t>(o.maxFrameBytes);
  ws.maxOutgoingMessages = static_cast<std::size_t>(o.maxOutgoingMessages);
  ws.maxMessagesPerSecond = o.maxMessagesPerSecond;
  ws.pingIntervalSeconds = o.pingSeconds;
  ws.pongTimeoutSeconds = o.pongTimeoutSeconds;
  ws.maxSessions = static_cast<std::size_t>(o.maxSessions);
  td::WebSocketServer server(ws, front);
  try {
    server.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tumbledash-server: cannot listen on %s: %s\n", o.listen.c_str(), e.what());
    return 1;
  }
  std::signal(SIGTERM, onStopSignal);
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGPIPE, SIG_IGN);
  std::printf("listening on %s:%u (%s), data in %s\n", ws.host.c_str(), server.port(), server.tls() ? "wss" : "ws",
              storeName.c_str());
  std::fflush(stdout);

  while (!stopSignal) {
    struct timespec t{0, 50 * 1000 * 1000};
    nanosleep(&t, nullptr);
    services->roomHub().expireAway();  // seats whose grace has passed leave their rooms
  }
  logLine("tumbledash-server: draining (signal " + std::to_string(stopSignal) + ")");
  server.stopAccepting();
  front.shutdown("the server is shutting down");
  if (cluster) cluster->shutdown();
  server.closeAll(1001, "server shutting down", 5.0);
  server.stop();
  logLine("tumbledash-server: stopped");
  return 0;
}
