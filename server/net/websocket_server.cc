// WebSocketServer over Boost.Beast/Asio (and asio::ssl for wss:// and https://). The only server translation
// unit that includes Beast: everything else sees websocket_server.h.
//
// Shape of a connection: Listener accepts → HttpConnection (TLS handshake when configured, then HTTP requests)
// → on an upgrade request, a SessionCore that owns the WebSocket stream until its socket closes. Every
// connection runs on a strand of its own, so one session's handler calls are serial and in frame order.
//
// What the handler holds is a SessionHandle (id, address, weak link to the core): the core, which owns the
// socket, is owned by its pending operations only, so it never outlives the io_context even when the handler
// keeps a handle after the server is gone.
//
// Heartbeat: Beast's own timeout (stream_base::timeout with keep_alive_pings) runs one timer per stream that
// fires every idle_timeout/2, pings when something arrived since the last firing and fails the stream when
// nothing did. With idle_timeout = min(2 × pingInterval, pongTimeout) pings go out at least every
// pingInterval, and a peer silent for pongTimeout is always gone by then.
// Boost assertions go to platform/net/boost_assert_handler.cc (one known Beast false alarm is let through).
#define BOOST_ENABLE_ASSERT_HANDLER
#include "server/net/websocket_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <optional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace td {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

constexpr std::size_t kHttpHeaderLimit = 8 * 1024;
constexpr std::size_t kHttpBodyLimit = 1024;  // GET and upgrade requests carry no body

std::chrono::steady_clock::duration seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(std::max(s, 0.001)));
}

// Ends of a connection that are part of its normal life, not faults.
bool expectedEnd(const error_code& ec) {
  return ec == asio::error::operation_aborted || ec == websocket::error::closed || ec == asio::error::eof ||
         ec == http::error::end_of_stream || ec == ssl::error::stream_truncated;
}

std::string describeEnd(const error_code& ec) {
  if (ec == websocket::error::closed) return "closed by peer";
  if (ec == beast::error::timeout) return "timeout (no frame and no pong)";
  if (expectedEnd(ec) || ec == asio::error::connection_reset) return "connection lost";
  return "error: " + ec.message();
}

struct ServerState;

// The part of a session the transport shares with its handle.
class SessionCoreBase {
 public:
  virtual ~SessionCoreBase() = default;
  virtual bool send(std::string text) = 0;
  virtual void close(uint16_t code, std::string reason) = 0;
  virtual void abort(const std::string& reason) = 0;  // hard end on the strand: socket closed, onClose now
  virtual void endWithoutIo(const std::string& reason) = 0;  // the same, once no I/O thread runs any more
};

class SessionHandle final : public WebSocketSession {
 public:
  SessionHandle(uint64_t id, std::string peer) : id_(id), peer_(std::move(peer)) {}
  uint64_t id() const override { return id_; }
  const std::string& peerAddress() const override { return peer_; }
  bool send(std::string text) override {
    auto core = core_.lock();
    return core && core->send(std::move(text));
  }
  void close(uint16_t code, std::string reason) override {
    if (auto core = core_.lock()) core->close(code, std::move(reason));
  }
  std::weak_ptr<SessionCoreBase> core_;

 private:
  uint64_t id_;
  std::string peer_;
};

// What every connection of one server shares. Lives in WebSocketServer::Impl, which outlives the io_context's
// handlers (they are destroyed with the io_context, itself destroyed first).
struct ServerState {
  WebSocketServerSettings settings;
  WebSocketHandler& handler;
  std::atomic<uint64_t> nextId{1};
  std::atomic<bool> draining{false};

  mutable std::mutex mutex;
  std::condition_variable sessionsChanged;
  std::unordered_map<uint64_t, std::weak_ptr<SessionCoreBase>> sessions;  // reserved at upgrade, gone at end

  ServerState(WebSocketServerSettings s, WebSocketHandler& h) : settings(std::move(s)), handler(h) {}

  // Reserves a place for an upgrading connection; false when the server is full or draining.
  bool reserve(uint64_t id) {
    std::lock_guard lock(mutex);
    if (draining || sessions.size() >= settings.maxSessions) return false;
    sessions.emplace(id, std::weak_ptr<SessionCoreBase>());
    return true;
  }
  void attach(uint64_t id, std::weak_ptr<SessionCoreBase> core) {
    std::lock_guard lock(mutex);
    if (auto it = sessions.find(id); it != sessions.end()) it->second = std::move(core);
  }
  void release(uint64_t id) {
    {
      std::lock_guard lock(mutex);
      sessions.erase(id);
    }
    sessionsChanged.notify_all();
  }
  std::vector<std::shared_ptr<SessionCoreBase>> snapshot() const {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<SessionCoreBase>> out;
    for (auto& [id, weak] : sessions)
      if (auto core = weak.lock()) out.push_back(std::move(core));
    return out;
  }
};

std::string peerOf(const tcp::socket& socket) {
  error_code ec;
  auto ep = socket.remote_endpoint(ec);
  if (ec) return "unknown";
  auto address = ep.address().to_string();
  if (ep.address().is_v6()) address = "[" + address + "]";
  return address + ":" + std::to_string(ep.port());
}

// One WebSocket session. Every member is touched on the strand only, except the atomics that send() reads.
template <class NextLayer>
class SessionCore final : public SessionCoreBase, public std::enable_shared_from_this<SessionCore<NextLayer>> {
 public:
  SessionCore(NextLayer&& stream, ServerState& state, uint64_t id, std::string peer)
      : ws_(std::move(stream)), state_(state), handle_(std::make_shared<SessionHandle>(id, std::move(peer))) {}

  uint64_t id() const { return handle_->id(); }

  void start(http::request<http::string_body> request) {
    handle_->core_ = this->weak_from_this();
    state_.attach(id(), this->weak_from_this());
    beast::get_lowest_layer(ws_).expires_never();  // the websocket timeout takes over from here
    const auto& s = state_.settings;
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = seconds(s.handshakeTimeoutSeconds);
    timeout.idle_timeout = seconds(std::min(2 * s.pingIntervalSeconds, s.pongTimeoutSeconds));
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "tumbledash-server"); }));
    ws_.read_message_max(0);  // sizes are checked here, so that the close frame can say why
    ws_.auto_fragment(false);
    tokens_ = std::max(1.0, s.maxMessagesPerSecond);
    lastRefill_ = std::chrono::steady_clock::now();
    upgradeRequest_.emplace(std::move(request));
    ws_.async_accept(*upgradeRequest_,
                     beast::bind_front_handler(&SessionCore::onAccept, this->shared_from_this()));
  }

  bool send(std::string text) override {
    if (closeRequested_.load()) return false;
    if (queued_.fetch_add(1) + 1 > state_.settings.maxOutgoingMessages) {
      queued_.fetch_sub(1);
      closeRequested_ = true;
      asio::post(ws_.get_executor(), [self = this->shared_from_this()] {
        self->beginClose(1008, "outgoing queue full", /*dropQueued=*/true);
      });
      return false;
    }
    asio::post(ws_.get_executor(),
               [self = this->shared_from_this(), text = std::move(text)]() mutable { self->enqueue(std::move(text)); });
    return true;
  }

  void close(uint16_t code, std::string reason) override {
    closeRequested_ = true;
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), code, reason = std::move(reason)]() mutable {
      self->beginClose(code, std::move(reason), /*dropQueued=*/false);
    });
  }

  void abort(const std::string& reason) override {
    closeRequested_ = true;
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), reason] { self->end(reason); });
  }

  void endWithoutIo(const std::string& reason) override { end(reason); }

 private:
  enum class Phase {
    Handshake,  // upgrade answer not yet written
    Open,       // reading and writing
    Closing,    // our close decided: queued messages go out, then the close frame
    Ended,      // onClose called (when it was opened); later completions are ignored
  };

  void onAccept(error_code ec) {
    upgradeRequest_.reset();
    if (phase_ == Phase::Ended) return;
    if (ec) return end(describeEnd(ec));
    const bool closeFirst = phase_ == Phase::Closing;  // closed while shaking hands
    opened_ = true;
    if (!closeFirst) phase_ = Phase::Open;
    if (!callHandler([&] { state_.handler.onOpen(handle_); })) return;
    if (phase_ == Phase::Open) {
      read();
      if (!writing_ && !outbox_.empty()) write();
    } else {
      flushOrClose();
    }
  }

  void read() {
    const std::size_t limit = state_.settings.maxFrameBytes + 1 - std::min(inbox_.size(), state_.settings.maxFrameBytes);
    ws_.async_read_some(inbox_, limit, beast::bind_front_handler(&SessionCore::onRead, this->shared_from_this()));
  }

  void onRead(error_code ec, std::size_t) {
    if (phase_ == Phase::Ended) return;
    if (ec) return end(closeReason_.empty() ? describeEnd(ec) : closeReason_);
    if (phase_ != Phase::Open) return;  // after our close decision, arrivals are dropped
    if (ws_.got_binary()) return beginClose(1003, "text frames only", false);
    if (inbox_.size() > state_.settings.maxFrameBytes) return beginClose(1009, "frame too large", false);
    if (!ws_.is_message_done()) return read();
    if (!takeToken()) return beginClose(1008, "message rate limit exceeded", false);
    std::string text = beast::buffers_to_string(inbox_.data());
    inbox_.clear();
    inbox_.shrink_to_fit();  // an idle session keeps no read buffer
    if (!callHandler([&] { state_.handler.onMessage(handle_, std::move(text)); })) return;
    if (phase_ == Phase::Open) read();
  }

  bool takeToken() {
    const double rate = state_.settings.maxMessagesPerSecond;
    const auto now = std::chrono::steady_clock::now();
    tokens_ = std::min(std::max(1.0, rate), tokens_ + rate * std::chrono::duration<double>(now - lastRefill_).count());
    lastRefill_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

  // Runs a handler call; a throwing handler ends its session (1011), never the I/O thread.
  template <class Call>
  bool callHandler(Call&& call) {
    try {
      call();
      return true;
    } catch (const std::exception& e) {
      beginClose(1011, "internal error", true);
    } catch (...) {
      beginClose(1011, "internal error", true);
    }
    return false;
  }

  void enqueue(std::string text) {
    if (phase_ == Phase::Ended || (phase_ == Phase::Closing && dropQueued_)) {
      queued_.fetch_sub(1);
      return;
    }
    outbox_.push_back(std::move(text));
    if (!writing_ && phase_ != Phase::Handshake) write();
  }

  void write() {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(asio::buffer(outbox_.front()),
                    beast::bind_front_handler(&SessionCore::onWrite, this->shared_from_this()));
  }

  void onWrite(error_code ec, std::size_t) {
    writing_ = false;
    outbox_.erase(outbox_.begin());
    queued_.fetch_sub(1);
    if (phase_ == Phase::Ended) return;
    if (ec) return end(closeReason_.empty() ? describeEnd(ec) : closeReason_);
    if (!outbox_.empty()) return write();
    if (phase_ == Phase::Closing) flushOrClose();
  }

  // Our decision to close: what is queued still goes out (unless the queue itself is the reason), then the close
  // frame. A reader too slow to take the last write is dropped by the idle timeout, since nothing is read any more.
  void beginClose(uint16_t code, std::string reason, bool dropQueued) {
    closeRequested_ = true;
    if (phase_ == Phase::Ended || phase_ == Phase::Closing) return;
    const bool handshaking = phase_ == Phase::Handshake;
    phase_ = Phase::Closing;
    closeCode_ = code;
    closeReason_ = std::move(reason);
    dropQueued_ = dropQueued;
    if (dropQueued) {
      const std::size_t keep = writing_ ? 1 : 0;  // the write in flight cannot be taken back
      queued_.fetch_sub(outbox_.size() - keep);
      outbox_.resize(keep);
    }
    if (!handshaking) flushOrClose();
  }

  void flushOrClose() {
    if (closeFrameSent_) return;
    if (writing_) return;
    if (!outbox_.empty()) return write();
    closeFrameSent_ = true;
    websocket::close_reason frame;
    frame.code = closeCode_;
    frame.reason = closeReason_;
    ws_.async_close(frame,
                    beast::bind_front_handler(&SessionCore::onClosed, this->shared_from_this()));
  }

  void onClosed(error_code ec) {
    if (phase_ == Phase::Ended) return;
    (void)ec;  // the close handshake may fail on a peer that already went: the session ends either way
    end(closeReason_);
  }

  // The one way out: onClose once (for an opened session), the place released, the socket closed so that any
  // pending operation completes and lets the core go.
  void end(const std::string& reason) {
    if (phase_ == Phase::Ended) return;
    phase_ = Phase::Ended;
    closeRequested_ = true;
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    if (opened_) {
      try {
        state_.handler.onClose(handle_, reason);
      } catch (...) {
      }
    }
    state_.release(id());
  }

  websocket::stream<NextLayer> ws_;
  ServerState& state_;
  std::shared_ptr<SessionHandle> handle_;
  std::optional<http::request<http::string_body>> upgradeRequest_;  // only while shaking hands
  beast::flat_buffer inbox_;          // not reserved: grows only while a message arrives
  std::vector<std::string> outbox_;   // front is the write in flight; at most maxOutgoingMessages
  std::atomic<std::size_t> queued_{0};  // posted + queued + in flight, read by send() on any thread
  std::atomic<bool> closeRequested_{false};
  Phase phase_ = Phase::Handshake;
  bool opened_ = false;
  bool writing_ = false;
  bool dropQueued_ = false;
  bool closeFrameSent_ = false;
  uint16_t closeCode_ = 1000;
  std::string closeReason_;
  double tokens_ = 0;
  std::chrono::steady_clock::time_point lastRefill_;
};

// The HTTP side of one connection: answers GET requests and hands an upgrade to a SessionCore.
template <class Stream>
class HttpConnection final : public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  HttpConnection(Stream&& stream, ServerState& state, std::string peer)
      : stream_(std::move(stream)), state_(state), peer_(std::move(peer)) {}

  void start() {
    beast::get_lowest_layer(stream_).expires_after(seconds(state_.settings.handshakeTimeoutSeconds));
    if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
      stream_.async_handshake(ssl::stream_base::server,
                              beast::bind_front_handler(&HttpConnection::onTlsHandshake, this->shared_from_this()));
    } else {
      readRequest();
    }
  }

 private:
  void onTlsHandshake(error_code ec) {
    if (ec) return;  // not a TLS client, or gone: nothing was opened
    readRequest();
  }

  void readRequest() {
    parser_.emplace();
    parser_->header_limit(kHttpHeaderLimit);
    parser_->body_limit(kHttpBodyLimit);
    beast::get_lowest_layer(stream_).expires_after(seconds(state_.settings.handshakeTimeoutSeconds));
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&HttpConnection::onRequest, this->shared_from_this()));
  }

  void onRequest(error_code ec, std::size_t) {
    if (ec) return shutdown();
    auto& request = parser_->get();
    if (websocket::is_upgrade(request)) return upgrade();
    if (request.method() != http::verb::get && request.method() != http::verb::head)
      return answer(http::status::method_not_allowed, "text/plain; charset=utf-8", "only GET\n");
    HttpAnswer a;
    try {
      a = state_.handler.onHttpGet(std::string(request.target()));
    } catch (...) {
      a = HttpAnswer{500, "text/plain; charset=utf-8", "internal error\n"};
    }
    answer(static_cast<http::status>(a.status), a.contentType, std::move(a.body));
  }

  // Past maxSessions, or while draining, the upgrade is answered 503 and the connection ends.
  void upgrade() {
    const uint64_t id = state_.nextId.fetch_add(1);
    if (!state_.reserve(id)) return answer(http::status::service_unavailable, "text/plain; charset=utf-8", "server full\n");
    auto core = std::make_shared<SessionCore<Stream>>(std::move(stream_), state_, id, peer_);
    core->start(parser_->release());
  }

  void answer(http::status status, const std::string& contentType, std::string body) {
    auto response = std::make_shared<http::response<http::string_body>>(status, parser_->get().version());
    response->set(http::field::server, "tumbledash-server");
    response->set(http::field::content_type, contentType);
    response->keep_alive(parser_->get().keep_alive() && status != http::status::service_unavailable);
    const bool head = parser_->get().method() == http::verb::head;
    response->body() = std::move(body);
    response->prepare_payload();
    if (head) response->body().clear();
    response_ = response;
    http::async_write(stream_, *response_,
                      beast::bind_front_handler(&HttpConnection::onAnswered, this->shared_from_this()));
  }

  void onAnswered(error_code ec, std::size_t) {
    const bool again = response_ && response_->keep_alive();
    response_.reset();
    if (ec) return;
    if (again) return readRequest();
    shutdown();
  }

  void shutdown() {
    if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
      stream_.async_shutdown([self = this->shared_from_this()](error_code) {
        error_code ignored;
        beast::get_lowest_layer(self->stream_).socket().close(ignored);
      });
    } else {
      error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
  }

  Stream stream_;
  ServerState& state_;
  std::string peer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<http::response<http::string_body>> response_;
};

}  // namespace

struct WebSocketServer::Impl {
  ServerState state;
  std::optional<ssl::context> tlsContext;
  std::vector<std::thread> threads;
  uint16_t boundPort = 0;
  bool started = false;
  bool stopped = false;
  // Declared last, destroyed first: pending handlers (and the sessions they own) go before the state above.
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::optional<tcp::acceptor> acceptor;
  asio::strand<asio::io_context::executor_type> acceptStrand{io.get_executor()};
  std::optional<asio::steady_timer> retryTimer;  // one per server: pause after an accept error (e.g. no fds)

  Impl(WebSocketServerSettings settings, WebSocketHandler& handler) : state(std::move(settings), handler) {}

  void accept() {
    acceptor->async_accept(asio::make_strand(io), [this](error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
      if (ec) {
        retryTimer->expires_after(std::chrono::milliseconds(100));
        retryTimer->async_wait([this](error_code wait) {
          if (!wait && acceptor->is_open()) accept();
        });
        return;
      }
      error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);  // room events are small and latency-bound
      std::string peer = peerOf(socket);
      if (tlsContext) {
        std::make_shared<HttpConnection<beast::ssl_stream<beast::tcp_stream>>>(
            beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tlsContext), state,
            std::move(peer))
            ->start();
      } else {
        std::make_shared<HttpConnection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), state,
                                                            std::move(peer))
            ->start();
      }
      accept();
    });
  }

  bool onIoThread() const {
    return std::any_of(threads.begin(), threads.end(), [](const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
  }

  // Runs `f` on the accept strand and waits for it; from a handler (an I/O thread) it only posts, since waiting
  // there could wait for itself. Without running I/O threads it runs here.
  template <class F>
  void onAcceptStrand(F f) {
    if (threads.empty() || io.stopped()) return f();
    if (onIoThread()) return asio::post(acceptStrand, f);
    std::promise<void> done;
    asio::post(acceptStrand, [&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
};

WebSocketServer::WebSocketServer(WebSocketServerSettings settings, WebSocketHandler& handler)
    : impl_(std::make_unique<Impl>(std::move(settings), handler)) {}

WebSocketServer::~WebSocketServer() { stop(); }

void WebSocketServer::start() {
  auto& d = *impl_;
  if (d.started) throw std::runtime_error("websocket server: already started");
  const auto& s = d.state.settings;
  if (s.tlsCertFile.empty() != s.tlsKeyFile.empty())
    throw std::runtime_error("websocket server: TLS needs both a certificate file and a key file");
  if (!s.tlsCertFile.empty()) {
    d.tlsContext.emplace(ssl::context::tls_server);
    auto& ctx = *d.tlsContext;
    ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    SSL_CTX_set_mode(ctx.native_handle(), SSL_MODE_RELEASE_BUFFERS);  // idle TLS sessions give their buffers back
    error_code ec;
    ctx.use_certificate_chain_file(s.tlsCertFile, ec);
    if (ec) throw std::runtime_error("websocket server: cannot use certificate " + s.tlsCertFile + ": " + ec.message());
    ctx.use_private_key_file(s.tlsKeyFile, ssl::context::pem, ec);
    if (ec) throw std::runtime_error("websocket server: cannot use key " + s.tlsKeyFile + ": " + ec.message());
  }
  if (s.threads < 1) throw std::runtime_error("websocket server: needs at least one I/O thread");

  error_code ec;
  auto address = asio::ip::make_address(s.host, ec);
  if (ec) throw std::runtime_error("websocket server: bad listening address '" + s.host + "'");
  tcp::endpoint endpoint(address, s.port);
  d.acceptor.emplace(d.acceptStrand);
  d.acceptor->open(endpoint.protocol(), ec);
  if (!ec) d.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) d.acceptor->bind(endpoint, ec);
  if (!ec) d.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    d.acceptor.reset();
    throw std::runtime_error("websocket server: cannot listen on " + s.host + ":" + std::to_string(s.port) + ": " +
                             ec.message());
  }
  d.boundPort = d.acceptor->local_endpoint().port();
  d.retryTimer.emplace(d.acceptStrand);
  d.work.emplace(d.io.get_executor());
  d.started = true;
  asio::post(d.acceptStrand, [&d] { d.accept(); });
  for (int i = 0; i < s.threads; ++i) {
    d.threads.emplace_back([&d] {
      for (;;) {
        try {
          d.io.run();
          return;
        } catch (...) {
          // Handler calls are guarded where they are made; nothing else throws. Keep serving.
        }
      }
    });
  }
}

uint16_t WebSocketServer::port() const { return impl_->boundPort; }

bool WebSocketServer::tls() const { return !impl_->state.settings.tlsCertFile.empty(); }

void WebSocketServer::stopAccepting() {
  auto& d = *impl_;
  d.state.draining = true;
  if (!d.acceptor) return;
  d.onAcceptStrand([&d] {
    error_code ignored;
    if (d.acceptor->is_open()) d.acceptor->close(ignored);
    d.retryTimer->cancel();
  });
}

// closeAll and stop wait for the I/O threads: they are called from the thread that owns the server (the SIGTERM
// drain of the program), never from a handler.
bool WebSocketServer::closeAll(uint16_t code, const std::string& reason, double timeoutSeconds) {
  auto& d = *impl_;
  for (auto& core : d.state.snapshot()) core->close(code, reason);
  std::unique_lock lock(d.state.mutex);
  return d.state.sessionsChanged.wait_for(lock, std::chrono::duration<double>(std::max(timeoutSeconds, 0.0)),
                                          [&] { return d.state.sessions.empty(); });
}

void WebSocketServer::stop() {
  auto& d = *impl_;
  if (d.stopped) return;
  d.stopped = true;
  if (!d.started) return;
  stopAccepting();
  for (auto& core : d.state.snapshot()) core->abort("server stopped");
  {
    std::unique_lock lock(d.state.mutex);
    d.state.sessionsChanged.wait_for(lock, std::chrono::seconds(5), [&] { return d.state.sessions.empty(); });
  }
  d.work.reset();
  d.io.stop();
  for (auto& t : d.threads) t.join();
  d.threads.clear();
  // A session whose strand was held by a handler past the wait above still gets its one onClose.
  for (auto& core : d.state.snapshot()) core->endWithoutIo("server stopped");
}

std::size_t WebSocketServer::sessionCount() const {
  std::lock_guard lock(impl_->state.mutex);
  return impl_->state.sessions.size();
}

}  // namespace td
