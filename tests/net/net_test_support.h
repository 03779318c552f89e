// Fixtures of the transport tests: a recording handler for WebSocketServer, a recording WebSocketClient, a raw
// TCP peer that speaks WebSocket by hand (to send what our client never sends, or to stop reading), and a
// condition wait with a generous deadline (tests wait for conditions, never for fixed times).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/websocket_client.h"
#include "server/net/websocket_server.h"

namespace td::testing {

// The title and application the transport tests sign in to.
inline constexpr const char* kTitle = "AB12C";
inline constexpr const char* kAppId = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

constexpr auto kDeadline = std::chrono::seconds(10);

// Polls `condition` until it holds or the deadline passes; the result says which.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = kDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Echoes every message back (unless `onText` is set) and records opens, messages and closes per session.
class RecordingHandler : public WebSocketHandler {
 public:
  struct SessionLog {
    std::shared_ptr<WebSocketSession> session;
    std::vector<std::string> messages;
    std::vector<std::string> closeReasons;  // one entry for a correct transport
    bool openCallsSerialOk = true;          // no two handler calls of one session overlapped
  };

  std::function<void(const std::shared_ptr<WebSocketSession>&, const std::string&)> onText;

  void onOpen(const std::shared_ptr<WebSocketSession>& session) override {
    std::lock_guard lock(mutex_);
    auto& log = sessions_[session->id()];
    log.session = session;
    order_.push_back(session->id());
  }
  void onMessage(const std::shared_ptr<WebSocketSession>& session, std::string text) override {
    {
      std::lock_guard lock(mutex_);
      auto& log = sessions_[session->id()];
      if (log.session == nullptr || !log.closeReasons.empty()) unexpected_.push_back("message outside open");
      if (busy_[session->id()]++ != 0) log.openCallsSerialOk = false;
      log.messages.push_back(text);
    }
    if (onText) onText(session, text);
    else session->send(text);
    std::lock_guard lock(mutex_);
    --busy_[session->id()];
  }
  void onClose(const std::shared_ptr<WebSocketSession>& session, const std::string& reason) override {
    std::lock_guard lock(mutex_);
    auto& log = sessions_[session->id()];
    if (log.session == nullptr) unexpected_.push_back("close without open");
    log.closeReasons.push_back(reason);
  }
  HttpAnswer onHttpGet(const std::string& target) override {
    if (target == "/healthz") return HttpAnswer{200, "text/plain; charset=utf-8", "ok\n"};
    return HttpAnswer{};
  }

  std::size_t opened() const {
    std::lock_guard lock(mutex_);
    return order_.size();
  }
  // The n-th opened session (from 0).
  std::shared_ptr<WebSocketSession> session(std::size_t n) const {
    std::lock_guard lock(mutex_);
    return n < order_.size() ? sessions_.at(order_[n]).session : nullptr;
  }
  SessionLog log(std::size_t n) const {
    std::lock_guard lock(mutex_);
    return n < order_.size() ? sessions_.at(order_[n]) : SessionLog{};
  }
  std::size_t closed() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (auto& [id, log] : sessions_) n += log.closeReasons.empty() ? 0 : 1;
    return n;
  }
  // Every opened session closed exactly once, nothing out of place: checked after the server stopped.
  std::vector<std::string> problems() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out = unexpected_;
    for (auto& [id, log] : sessions_)
      if (log.closeReasons.size() != 1)
        out.push_back("session " + std::to_string(id) + " closed " + std::to_string(log.closeReasons.size()) + " times");
    for (auto& [id, log] : sessions_)
      if (!log.openCallsSerialOk) out.push_back("session " + std::to_string(id) + " had overlapping calls");
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::map<uint64_t, SessionLog> sessions_;
  std::map<uint64_t, int> busy_;
  std::vector<uint64_t> order_;
  std::vector<std::string> unexpected_;
};

// A WebSocketClient whose callbacks are recorded.
class RecordingClient {
 public:
  explicit RecordingClient(WebSocketClientSettings settings) {
    client_ = std::make_unique<WebSocketClient>(
        std::move(settings),
        WebSocketClientCallbacks{
            [this] {
              std::lock_guard lock(mutex_);
              ++opens_;
            },
            [this](std::string text) {
              std::lock_guard lock(mutex_);
              messages_.push_back(std::move(text));
            },
            [this](const std::string& reason) {
              std::lock_guard lock(mutex_);
              closeReasons_.push_back(reason);
            }});
  }
  static WebSocketClientSettings plain(uint16_t port) {
    WebSocketClientSettings s;
    s.url = "ws://127.0.0.1:" + std::to_string(port) + "/";
    return s;
  }

  WebSocketClient& client() { return *client_; }
  void start() { client_->start(); }
  void send(std::string text) { client_->send(std::move(text)); }
  void close() { client_->close(); }
  void destroy() { client_.reset(); }

  int opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
  }
  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::size_t messageCount() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
  }
  std::vector<std::string> closeReasons() const {
    std::lock_guard lock(mutex_);
    return closeReasons_;
  }
  bool isClosed() const {
    std::lock_guard lock(mutex_);
    return !closeReasons_.empty();
  }
  std::string closeReason() const {
    std::lock_guard lock(mutex_);
    return closeReasons_.empty() ? "" : closeReasons_.front();
  }
  bool waitOpen() {
    return waitUntil([&] { return opens() > 0 || isClosed(); }) && opens() == 1;
  }
  bool waitClosed() {
    return waitUntil([&] { return isClosed(); });
  }
  bool waitMessages(std::size_t n) {
    return waitUntil([&] { return messageCount() >= n || isClosed(); }) && messageCount() >= n;
  }

 private:
  mutable std::mutex mutex_;
  int opens_ = 0;
  std::vector<std::string> messages_;
  std::vector<std::string> closeReasons_;
  std::unique_ptr<WebSocketClient> client_;  // last: destroyed first, while the records still exist
};

// One frame as a raw peer sees it.
struct RawFrame {
  int opcode = -1;  // 1 text, 2 binary, 8 close, 9 ping, 10 pong; -1: connection ended or deadline passed
  std::string payload;
  // Close frames: the code and reason.
  int closeCode() const {
    return payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1])
                               : 0;
  }
  std::string closeReason() const { return payload.size() > 2 ? payload.substr(2) : ""; }
};

// A TCP peer on 127.0.0.1 that writes HTTP and WebSocket frames by hand.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawPeer() { shut(); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool connected() const { return connected_; }
  void shut() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Reads exactly n bytes (false when the connection ends or the deadline passes).
  bool readExactly(std::size_t n, std::string& out) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (buffered_.size() < n) {
      if (!fill(end)) return false;
    }
    out = buffered_.substr(0, n);
    buffered_.erase(0, n);
    return true;
  }
  // The HTTP response head (up to the empty line), or "" when none came.
  std::string readHead() {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    std::size_t pos;
    while ((pos = buffered_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill(end)) return "";
    }
    std::string head = buffered_.substr(0, pos + 4);
    buffered_.erase(0, pos + 4);
    return head;
  }
  // Everything until the server closes the connection.
  std::string readToEnd() {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (fill(end)) {
    }
    std::string all;
    all.swap(buffered_);
    return all;
  }

  // Sends the upgrade request and returns the response head.
  std::string upgrade(uint16_t port) {
    write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n\r\n");
    return readHead();
  }

  // A client frame (masked, as the protocol requires of clients).
  bool sendFrame(int opcode, const std::string& payload, bool fin = true) {
    std::string frame;
    frame.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
    const std::size_t n = payload.size();
    if (n < 126) {
      frame.push_back(static_cast<char>(0x80 | n));
    } else if (n < 65536) {
      frame.push_back(static_cast<char>(0x80 | 126));
      frame.push_back(static_cast<char>(n >> 8));
      frame.push_back(static_cast<char>(n & 0xff));
    } else {
      frame.push_back(static_cast<char>(0x80 | 127));
      for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((n >> shift) & 0xff));
    }
    const unsigned char key[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(reinterpret_cast<const char*>(key), 4);
    for (std::size_t i = 0; i < n; ++i) frame.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
    return write(frame);
  }
  bool sendClose(int code) {
    std::string payload{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
    return sendFrame(8, payload);
  }

  // The next frame from the server (unmasked).
  RawFrame readFrame() {
    RawFrame frame;
    std::string head;
    if (!readExactly(2, head)) return frame;
    const int opcode = head[0] & 0x0f;
    std::size_t n = static_cast<unsigned char>(head[1]) & 0x7f;
    std::string ext;
    if (n == 126) {
      if (!readExactly(2, ext)) return frame;
      n = (static_cast<unsigned char>(ext[0]) << 8) | static_cast<unsigned char>(ext[1]);
    } else if (n == 127) {
      if (!readExactly(8, ext)) return frame;
      n = 0;
      for (char c : ext) n = (n << 8) | static_cast<unsigned char>(c);
    }
    if (!readExactly(n, frame.payload)) return frame;
    frame.opcode = opcode;
    return frame;
  }

 private:
  bool fill(std::chrono::steady_clock::time_point end) {
    if (fd_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffered_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  std::string buffered_;
};

}  // namespace td::testing
