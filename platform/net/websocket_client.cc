// WebSocketClient over Boost.Beast/Asio and asio::ssl. The only client translation unit that includes Beast.
//
// Everything after start() happens on the client's one I/O thread: send() and close() post there, so the
// outgoing queue, the phase and every callback are touched by that thread only. Handlers hold a shared_ptr to
// the Impl; the destructor lets them all finish (the socket is closed first) before the thread is joined, so
// nothing refers to the Impl afterwards and no callback runs once the destructor returns.
//
// Heartbeat: Beast's stream timeout with keep_alive_pings fires every idle_timeout/2, pings when something
// arrived since the last firing and drops the connection when nothing did; idle_timeout =
// min(2 × pingInterval, pongTimeout) pings at least every pingInterval and drops a silent server by pongTimeout.
// Boost assertions go to platform/net/boost_assert_handler.cc (one known Beast false alarm is let through).
#define BOOST_ENABLE_ASSERT_HANDLER
#include "platform/net/websocket_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <variant>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/engine/log.h"

namespace td {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

std::chrono::steady_clock::duration seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::max(s, 0.001)));
}

struct ParsedUrl {
  bool secure = false;
  std::string host;  // without brackets for IPv6
  std::string port;
  std::string hostHeader;  // as written in the address: name or [v6], and the port when one was given
  std::string target;      // path and query, "/" at least
  bool ipLiteral = false;
  bool loopback = false;
};

bool isHostNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

// The address split into its parts, or why it cannot be used.
std::variant<ParsedUrl, std::string> parseUrl(const std::string& url) {
  auto bad = [&](const std::string& why) { return "malformed address '" + url + "': " + why; };
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return bad("contains a space or control character");
  ParsedUrl out;
  std::string lower = url.substr(0, 6);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::size_t pos;
  if (lower.rfind("wss://", 0) == 0) {
    out.secure = true;
    pos = 6;
  } else if (lower.rfind("ws://", 0) == 0) {
    pos = 5;
  } else {
    return bad("must start with ws:// or wss://");
  }
  const std::size_t authorityEnd = url.find_first_of("/?#", pos);
  const std::string authority = url.substr(pos, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - pos);
  std::string rest = authorityEnd == std::string::npos ? "" : url.substr(authorityEnd);
  if (rest.find('#') != std::string::npos) return bad("fragments are not allowed");
  if (authority.find('@') != std::string::npos) return bad("credentials do not belong in the address");
  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return bad("unclosed [");
    out.host = authority.substr(1, close - 1);
    const std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return bad("unexpected text after ]");
      portText = after.substr(1);
      if (portText.empty()) return bad("empty port");
    }
    error_code ec;
    auto address = asio::ip::make_address_v6(out.host, ec);
    if (ec) return bad("not an IPv6 address in []");
    out.ipLiteral = true;
    out.loopback = address.is_loopback();
  } else {
    const std::size_t colon = authority.find(':');
    out.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return bad("empty port");
    }
    if (out.host.empty()) return bad("no host");
    if (!std::all_of(out.host.begin(), out.host.end(), isHostNameChar)) return bad("invalid host name");
    error_code ec;
    auto address = asio::ip::make_address_v4(out.host, ec);
    if (!ec) {
      out.ipLiteral = true;
      out.loopback = address.is_loopback();
    } else {
      std::string lowerHost = out.host;
      std::transform(lowerHost.begin(), lowerHost.end(), lowerHost.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      out.loopback = lowerHost == "localhost";
    }
  }
  if (out.host.empty()) return bad("no host");
  if (!portText.empty()) {
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit)) return bad("invalid port");
    const int port = std::stoi(portText);
    if (port < 1 || port > 65535) return bad("port out of range");
    out.port = portText;
  } else {
    out.port = out.secure ? "443" : "80";
  }
  out.hostHeader = authority;
  out.target = rest.empty() ? "/" : (rest[0] == '?' ? "/" + rest : rest);
  return out;
}

std::string describeEnd(const error_code& ec) {
  if (ec == websocket::error::closed) return "closed by server";
  if (ec == beast::error::timeout) return "timeout";
  if (ec == asio::error::eof || ec == asio::error::connection_reset || ec == ssl::error::stream_truncated)
    return "connection lost";
  return ec.message();
}

// The network side of one connection, plain or TLS; all of it on the I/O thread.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual void connect() = 0;
  virtual void read() = 0;
  virtual void write(const std::string& text) = 0;
  virtual void closeNormally() = 0;
  virtual void abort() = 0;
};

// The client's state and logic; WebSocketClient::Impl is this under the header's name.
struct ClientCore : std::enable_shared_from_this<ClientCore> {
  enum class Phase {
    Idle,        // before start()
    Connecting,  // resolving, connecting, shaking hands
    Open,        // onOpen called; reading and writing
    Closing,     // our close frame is on its way
    Ended,       // onClose called; later completions are ignored
  };

  WebSocketClientSettings settings;
  WebSocketClientCallbacks callbacks;
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread thread;
  std::optional<ssl::context> tls;
  std::unique_ptr<Transport> transport;

  // I/O thread only.
  Phase phase = Phase::Idle;
  std::deque<std::string> outbox;  // front is in flight while writing
  bool writing = false;
  bool closeWanted = false;

  std::mutex endMutex;
  std::condition_variable endedChanged;
  bool ended = false;  // under endMutex: onClose has returned

  ClientCore(WebSocketClientSettings s, WebSocketClientCallbacks c) : settings(std::move(s)), callbacks(std::move(c)) {}

  void begin();
  void opened() {
    if (phase == Phase::Ended) return;
    phase = Phase::Open;
    if (callbacks.onOpen) callbacks.onOpen();
    if (phase != Phase::Open) return;
    transport->read();
    pump();
  }
  void message(std::string text) {
    if (phase == Phase::Ended) return;
    if (callbacks.onMessage) callbacks.onMessage(std::move(text));
    if (phase == Phase::Open || phase == Phase::Closing) transport->read();
  }
  void enqueue(std::string text) {
    if (phase == Phase::Ended || closeWanted) return;
    outbox.push_back(std::move(text));
    pump();
  }
  void requestClose() {
    closeWanted = true;
    if (phase == Phase::Idle) return;  // ends right after start
    pump();
  }
  // Writes the queue in order, one write in flight, then the close frame when asked for.
  void pump() {
    if (writing || phase != Phase::Open) return;
    if (!outbox.empty()) {
      writing = true;
      transport->write(outbox.front());
      return;
    }
    if (closeWanted) {
      phase = Phase::Closing;
      transport->closeNormally();
    }
  }
  void written(error_code ec) {
    writing = false;
    if (!outbox.empty()) outbox.pop_front();
    if (phase == Phase::Ended) return;
    if (ec) return end(describeEnd(ec));
    pump();
  }
  void failed(error_code ec, const std::string& during) {
    if (phase == Phase::Ended) return;
    if (phase == Phase::Closing && (ec == websocket::error::closed || !ec)) return end("closed");
    end(during.empty() ? describeEnd(ec) : during + ": " + describeEnd(ec));
  }
  void end(const std::string& reason) {
    if (phase == Phase::Ended) return;
    phase = Phase::Ended;  // the outbox stays: a write in flight still refers to its front
    if (transport) {
      transport->abort();
      // The stream goes once the completions queued now have run: with it goes Beast's timer, which would
      // otherwise keep the I/O thread (and the destructor's join) waiting for its next tick.
      asio::post(io, [keep = shared_from_this()] { keep->transport.reset(); });
    }
    if (callbacks.onClose) callbacks.onClose(reason);
    std::lock_guard lock(endMutex);
    ended = true;
    endedChanged.notify_all();
  }
};

template <bool Secure>
class TransportOf final : public Transport {
  using Next = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

 public:
  TransportOf(std::shared_ptr<ClientCore> owner, ParsedUrl url)
      : owner_(owner), url_(std::move(url)), resolver_(owner->io), ws_(makeNext(*owner)) {}

  void connect() override {
    const auto& s = owner_.lock()->settings;
    if constexpr (Secure) {
      auto& tlsStream = ws_.next_layer();
      // SNI for host names (never for address literals), and the certificate must name the host we asked for.
      if (!url_.ipLiteral && !SSL_set_tlsext_host_name(tlsStream.native_handle(), url_.host.c_str()))
        return fail(error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()), "tls");
      tlsStream.set_verify_mode(ssl::verify_peer);
      tlsStream.set_verify_callback(ssl::host_name_verification(url_.host));
    }
    deadline_ = std::chrono::steady_clock::now() + seconds(s.connectTimeoutSeconds);
    resolver_.async_resolve(url_.host, url_.port, [this, keep = owner_.lock()](error_code ec, tcp::resolver::results_type results) {
      if (keep->phase == ClientCore::Phase::Ended) return;  // the transport may be gone
      if (ec) return fail(ec, "cannot resolve " + url_.host);
      beast::get_lowest_layer(ws_).expires_at(deadline_);
      beast::get_lowest_layer(ws_).async_connect(results, [this, keep](error_code ec, const tcp::endpoint&) {
        if (keep->phase == ClientCore::Phase::Ended) return;  // the transport may be gone
        if (ec) return fail(ec, "cannot connect to " + url_.hostHeader);
        error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (Secure) {
          beast::get_lowest_layer(ws_).expires_at(deadline_);
          ws_.next_layer().async_handshake(ssl::stream_base::client, [this, keep](error_code ec) {
            if (keep->phase == ClientCore::Phase::Ended) return;  // the transport may be gone
            if (ec) return fail(ec, "tls handshake with " + url_.hostHeader + " failed");
            upgrade();
          });
        } else {
          upgrade();
        }
      });
    });
  }

  void read() override {
    ws_.async_read(inbox_, [this, keep = owner_.lock()](error_code ec, std::size_t) {
      if (keep->phase == ClientCore::Phase::Ended) return;  // the transport may be gone
      if (ec == websocket::error::closed && keep->phase != ClientCore::Phase::Closing) {
        // The server's close frame says why: "closed by server: 1008 message rate limit exceeded".
        const auto& why = ws_.reason();
        std::string reason = "closed by server: " + std::to_string(why.code);
        if (!why.reason.empty()) reason += " " + std::string(why.reason.data(), why.reason.size());
        return keep->end(reason);
      }
      if (ec) return keep->failed(ec, "");
      std::string text = beast::buffers_to_string(inbox_.data());
      inbox_.consume(inbox_.size());
      keep->message(std::move(text));
    });
  }

  void write(const std::string& text) override {
    ws_.async_write(asio::buffer(text), [keep = owner_.lock()](error_code ec, std::size_t) { keep->written(ec); });
  }

  void closeNormally() override {
    ws_.async_close(websocket::close_code::normal, [keep = owner_.lock()](error_code ec) {
      if (ec) return keep->failed(ec, "");
      keep->end("closed");
    });
  }

  void abort() override {
    resolver_.cancel();
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  static Next makeNext(ClientCore& owner) {
    if constexpr (Secure) return Next(beast::tcp_stream(owner.io), *owner.tls);
    else return Next(owner.io);
  }

  void upgrade() {
    auto owner = owner_.lock();
    const auto& s = owner->settings;
    beast::get_lowest_layer(ws_).expires_never();  // the websocket timeout takes over
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = std::max<std::chrono::steady_clock::duration>(
        deadline_ - std::chrono::steady_clock::now(), std::chrono::milliseconds(1));
    timeout.idle_timeout = seconds(std::min(2 * s.pingIntervalSeconds, s.pongTimeoutSeconds));
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "tumbledash"); }));
    ws_.read_message_max(s.maxFrameBytes);
    ws_.text(true);
    ws_.async_handshake(url_.hostHeader, url_.target, [this, owner](error_code ec) {
      if (owner->phase == ClientCore::Phase::Ended) return;
      if (ec) return fail(ec, "websocket handshake with " + url_.hostHeader + " failed");
      owner->opened();
    });
  }

  void fail(error_code ec, const std::string& during) {
    if (auto owner = owner_.lock()) owner->failed(ec, during);
  }

  std::weak_ptr<ClientCore> owner_;  // handlers hold the strong reference
  ParsedUrl url_;
  tcp::resolver resolver_;
  websocket::stream<Next> ws_;
  beast::flat_buffer inbox_;
  std::chrono::steady_clock::time_point deadline_;
};

void ClientCore::begin() {
  if (phase == Phase::Ended) return;
  phase = Phase::Connecting;
  if (auto problem = WebSocketClient::checkSettings(settings)) return end(*problem);
  auto url = std::get<ParsedUrl>(parseUrl(settings.url));
  try {
    if (url.secure) {
      tls.emplace(ssl::context::tls_client);
      tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
      if (settings.caFile.empty()) tls->set_default_verify_paths();
      else tls->load_verify_file(settings.caFile);
      transport = std::make_unique<TransportOf<true>>(shared_from_this(), std::move(url));
    } else {
      transport = std::make_unique<TransportOf<false>>(shared_from_this(), std::move(url));
    }
  } catch (const std::exception& e) {
    return end(std::string("tls setup failed: ") + e.what());
  }
  transport->connect();  // a close() asked for meanwhile goes once open, after what is queued (see pump)
}

}  // namespace

struct WebSocketClient::Impl : ClientCore {
  using ClientCore::ClientCore;
};

std::optional<std::string> WebSocketClient::checkSettings(const WebSocketClientSettings& settings) {
  auto parsed = parseUrl(settings.url);
  if (auto* problem = std::get_if<std::string>(&parsed)) return *problem;
  const auto& url = std::get<ParsedUrl>(parsed);
  if (!url.secure && !url.loopback && !settings.allowInsecure)
    return "refusing plain ws:// to " + url.host + ", which is not loopback: use wss:// (or allowInsecure)";
  if (!settings.caFile.empty() && !std::ifstream(settings.caFile).good())
    return "cannot read the certificate authority file " + settings.caFile;
  return std::nullopt;
}

WebSocketClient::WebSocketClient(WebSocketClientSettings settings, WebSocketClientCallbacks callbacks)
    : impl_(std::make_shared<Impl>(std::move(settings), std::move(callbacks))) {}

WebSocketClient::~WebSocketClient() {
  auto& d = *impl_;
  if (!d.thread.joinable()) {
    d.io.poll();  // sends queued without a start(): their handlers hold the Impl and must go
    return;
  }
  close();
  {
    std::unique_lock lock(d.endMutex);
    d.endedChanged.wait_for(lock, std::chrono::seconds(2), [&] { return d.ended; });
  }
  asio::post(d.io, [keep = impl_] { keep->end("client destroyed"); });
  d.work.reset();
  d.thread.join();
}

void WebSocketClient::start() {
  auto& d = *impl_;
  if (d.thread.joinable()) return;
  d.work.emplace(d.io.get_executor());
  asio::post(d.io, [keep = impl_] { keep->begin(); });
  d.thread = std::thread([&d] {
    for (;;) {
      try {
        d.io.run();
        return;
      } catch (const std::exception& e) {
        logError(std::string("websocket client: a callback threw: ") + e.what());
      } catch (...) {
        logError("websocket client: a callback threw");
      }
    }
  });
}

void WebSocketClient::send(std::string text) {
  asio::post(impl_->io, [keep = impl_, text = std::move(text)]() mutable { keep->enqueue(std::move(text)); });
}

void WebSocketClient::close() {
  asio::post(impl_->io, [keep = impl_] { keep->requestClose(); });
}

}  // namespace td
