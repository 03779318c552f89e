// WebSocketClient: one WebSocket connection from the game to tumbledash-server, on an I/O thread of its own.
// Callbacks run on that thread; the network bindings post what they receive into the App's queue, so the
// game still sees every answer and event on its main thread between frames.
//
// Addresses: ws://HOST:PORT[/PATH] or wss://HOST:PORT[/PATH] (path default "/"). wss verifies the server's
// certificate and host name against the system store, or against caFile when set. A plain ws:// address whose
// host is not loopback (127.0.0.0/8, ::1, "localhost") is refused unless allowInsecure is set, because
// passwords and tokens cross the wire.
//
// Heartbeat: the client answers the server's pings and pings on its own every pingIntervalSeconds; when no
// frame arrives for pongTimeoutSeconds the connection counts as lost (onClose). Beast and Asio stay inside
// websocket_client.cc.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace td {

struct WebSocketClientSettings {
  std::string url;
  std::string caFile;          // PEM bundle to verify wss:// servers with; empty: the system store
  bool allowInsecure = false;  // allow plain ws:// to a host that is not loopback
  double connectTimeoutSeconds = 10;
  double pingIntervalSeconds = 15;
  double pongTimeoutSeconds = 25;
  std::size_t maxFrameBytes = 1 << 20;
};

struct WebSocketClientCallbacks {
  std::function<void()> onOpen;                          // handshake done; send() now reaches the server
  std::function<void(std::string text)> onMessage;       // one text message, in arrival order
  std::function<void(const std::string& reason)> onClose;  // exactly once after start(), whatever ended it
};

class WebSocketClient {
 public:
  // Why `settings` cannot be used (malformed address, plain ws:// to a remote host without allowInsecure),
  // or nullopt when it can.
  static std::optional<std::string> checkSettings(const WebSocketClientSettings& settings);

  WebSocketClient(WebSocketClientSettings settings, WebSocketClientCallbacks callbacks);
  ~WebSocketClient();  // closes and joins the I/O thread; no callback runs after it returns
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Resolves, connects and shakes hands in the background; onOpen or onClose follows. Call once.
  void start();
  // Thread-safe. Queues one text message; messages sent before onOpen wait for it. Order is kept.
  void send(std::string text);
  // Thread-safe. Sends what is queued and a normal close; onClose follows.
  void close();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace td
