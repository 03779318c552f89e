// WebSocketServer: the network edge of tumbledash-server. It accepts TCP connections on one address, serves
// plain HTTP GET requests (health and metrics) and upgrades WebSocket requests to sessions, optionally under
// TLS. It knows nothing of the services: every text message of a session goes to the WebSocketHandler, which
// answers through WebSocketSession::send.
//
// Limits live here, in one place, each refusal saying which limit it was:
//  - a frame larger than maxFrameBytes closes the session (1009 "frame too large");
//  - a binary frame closes it (1003 "text frames only");
//  - more than maxMessagesPerSecond (a token bucket of that rate with a burst of the same size) closes it
//    (1008 "message rate limit exceeded");
//  - more than maxOutgoingMessages queued for a reader that does not keep up closes it (1008 "outgoing queue
//    full"): a slow reader is disconnected, never fed out of order and never silently skipped;
//  - the server pings every pingIntervalSeconds; no frame and no pong for pongTimeoutSeconds closes it;
//  - more than maxSessions open sessions: the upgrade is refused (503).
// One async write is in flight per socket; the handler's calls for one session are made one at a time, in the
// order the frames arrived, on the I/O threads. Beast and Asio stay inside websocket_server.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace td {

struct WebSocketServerSettings {
  std::string host = "127.0.0.1";
  uint16_t port = 7350;  // 0 picks a free port (see WebSocketServer::port)
  int threads = 2;       // I/O threads
  std::string tlsCertFile;  // both set: wss:// and https:// only (PEM files)
  std::string tlsKeyFile;
  std::size_t maxFrameBytes = 4096;
  std::size_t maxOutgoingMessages = 64;
  double maxMessagesPerSecond = 50;
  double pingIntervalSeconds = 15;
  double pongTimeoutSeconds = 25;
  double handshakeTimeoutSeconds = 10;
  std::size_t maxSessions = 50000;
};

// One accepted WebSocket. The transport keeps it alive while its socket is open; the handler may keep the
// shared_ptr longer (send and close then do nothing).
class WebSocketSession {
 public:
  virtual ~WebSocketSession() = default;
  virtual uint64_t id() const = 0;                  // unique per server, from 1
  virtual const std::string& peerAddress() const = 0;  // "ADDRESS:PORT" of the client
  // Thread-safe. Queues one text message; past maxOutgoingMessages the session closes and false is returned.
  virtual bool send(std::string text) = 0;
  // Thread-safe. Sends what is queued, then a close frame with this code and reason, then ends the session.
  virtual void close(uint16_t code, std::string reason) = 0;
};

struct HttpAnswer {
  int status = 404;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body = "not found\n";
};

class WebSocketHandler {
 public:
  virtual ~WebSocketHandler() = default;
  virtual void onOpen(const std::shared_ptr<WebSocketSession>& session) = 0;
  virtual void onMessage(const std::shared_ptr<WebSocketSession>& session, std::string text) = 0;
  // Exactly once per opened session, whatever ended it; `reason` says what (for the log).
  virtual void onClose(const std::shared_ptr<WebSocketSession>& session, const std::string& reason) = 0;
  // A plain HTTP GET (not an upgrade) for `target` (path and query).
  virtual HttpAnswer onHttpGet(const std::string& target) = 0;
};

class WebSocketServer {
 public:
  // `handler` must outlive the server.
  WebSocketServer(WebSocketServerSettings settings, WebSocketHandler& handler);
  ~WebSocketServer();  // stop()
  WebSocketServer(const WebSocketServer&) = delete;
  WebSocketServer& operator=(const WebSocketServer&) = delete;

  // Binds, listens and starts the I/O threads. Throws std::runtime_error with a readable message (address in
  // use, unreadable certificate...).
  void start();
  uint16_t port() const;  // the bound port, after start()
  bool tls() const;

  // Draining: no new connections from now on (the listening socket closes).
  void stopAccepting();
  // Closes every open session with `code` and `reason` and waits until all have ended or `timeoutSeconds`
  // passed; true when all ended.
  bool closeAll(uint16_t code, const std::string& reason, double timeoutSeconds);
  // Ends everything at once and joins the I/O threads. Idempotent.
  void stop();

  std::size_t sessionCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace td
