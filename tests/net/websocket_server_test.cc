// A real WebSocketServer on 127.0.0.1 (a free port) with real clients: our WebSocketClient, and a raw peer for
// what our client never does (binary frames, not reading, vanishing). Every test ends by stopping the server and
// checking that each opened session was closed exactly once and its handler calls never overlapped.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include "net/net_test_support.h"

namespace td::testing {
namespace {

class WebSocketServerTest : public ::testing::Test {
 protected:
  void startServer(WebSocketServerSettings settings) {
    settings.host = "127.0.0.1";
    settings.port = 0;
    server_ = std::make_unique<WebSocketServer>(settings, handler_);
    server_->start();
    ASSERT_NE(server_->port(), 0);
  }
  static WebSocketServerSettings fast() {
    WebSocketServerSettings s;
    s.maxMessagesPerSecond = 100000;
    s.maxOutgoingMessages = 4096;  // echoes of a pipelined burst queue up faster than loopback writes finish
    return s;
  }
  std::unique_ptr<RecordingClient> openClient() {
    auto c = std::make_unique<RecordingClient>(RecordingClient::plain(server_->port()));
    c->start();
    EXPECT_TRUE(c->waitOpen()) << c->closeReason();
    return c;
  }
  std::unique_ptr<RawPeer> openRaw() {
    auto peer = std::make_unique<RawPeer>(server_->port());
    EXPECT_TRUE(peer->connected());
    EXPECT_EQ(peer->upgrade(server_->port()).rfind("HTTP/1.1 101", 0), 0u);
    return peer;
  }
  void TearDown() override {
    if (!server_) return;
    server_->stop();
    EXPECT_EQ(server_->sessionCount(), 0u);
    for (auto& problem : handler_.problems()) ADD_FAILURE() << problem;
  }

  RecordingHandler handler_;
  std::unique_ptr<WebSocketServer> server_;
};

std::string httpGet(const std::string& url, long& status, const std::string& caFile = "") {
  std::string body;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  status = curl_easy_perform(curl) == CURLE_OK ? 0 : -1;
  if (status == 0) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return body;
}

TEST_F(WebSocketServerTest, EchoesEveryMessageInOrderPerSession) {
  startServer(fast());
  // Messages sent before the connection is up wait for it, in order.
  RecordingClient a(RecordingClient::plain(server_->port()));
  RecordingClient b(RecordingClient::plain(server_->port()));
  constexpr int kCount = 300;
  for (int i = 0; i < 5; ++i) a.send("a" + std::to_string(i));
  a.start();
  b.start();
  ASSERT_TRUE(a.waitOpen());
  ASSERT_TRUE(b.waitOpen());
  std::thread other([&] {
    for (int i = 0; i < kCount; ++i) b.send("b" + std::to_string(i));
  });
  for (int i = 5; i < kCount; ++i) a.send("a" + std::to_string(i));
  other.join();
  ASSERT_TRUE(a.waitMessages(kCount)) << a.closeReason();
  ASSERT_TRUE(b.waitMessages(kCount)) << b.closeReason();
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(a.messages()[i], "a" + std::to_string(i));
    ASSERT_EQ(b.messages()[i], "b" + std::to_string(i));
  }
  EXPECT_EQ(server_->sessionCount(), 2u);
  EXPECT_NE(handler_.session(0)->id(), handler_.session(1)->id());
  EXPECT_EQ(handler_.session(0)->peerAddress().rfind("127.0.0.1:", 0), 0u);

  // A client's close: its onClose once, the server's onClose once.
  a.close();
  ASSERT_TRUE(a.waitClosed());
  EXPECT_EQ(a.closeReasons(), std::vector<std::string>{"closed"});
  ASSERT_TRUE(waitUntil([&] { return handler_.closed() == 1; }));
  EXPECT_EQ(a.opens(), 1);
}

TEST_F(WebSocketServerTest, AnswersPlainHttpGetOnTheSamePort) {
  startServer(fast());
  const std::string base = "http://127.0.0.1:" + std::to_string(server_->port());
  long status = 0;
  EXPECT_EQ(httpGet(base + "/healthz", status), "ok\n");
  EXPECT_EQ(status, 200);
  EXPECT_EQ(httpGet(base + "/nothing-here", status), "not found\n");
  EXPECT_EQ(status, 404);
  EXPECT_EQ(server_->sessionCount(), 0u);  // plain requests are no sessions
}

TEST_F(WebSocketServerTest, FrameOverTheLimitClosesThatSessionOnly) {
  auto settings = fast();
  settings.maxFrameBytes = 64;
  startServer(settings);
  auto big = openClient();
  auto other = openClient();
  big->send(std::string(64, 'x'));  // exactly the limit passes
  ASSERT_TRUE(big->waitMessages(1));
  big->send(std::string(65, 'y'));
  ASSERT_TRUE(big->waitClosed());
  EXPECT_EQ(big->closeReason(), "closed by server: 1009 frame too large");
  ASSERT_TRUE(waitUntil([&] { return handler_.closed() == 1; }));
  EXPECT_EQ(handler_.log(0).closeReasons, std::vector<std::string>{"frame too large"});
  EXPECT_EQ(handler_.log(0).messages.size(), 1u);  // the big one never reached the handler

  // A frame that announces a huge length is refused before its payload is read.
  auto raw = openRaw();
  std::string header{static_cast<char>(0x81), static_cast<char>(0x80 | 127), 0, 0, 0, 0, 0x40, 0, 0, 0, 1, 2, 3, 4};
  raw->write(header + std::string(200, 'z'));
  RawFrame frame = raw->readFrame();
  EXPECT_EQ(frame.opcode, 8);
  EXPECT_EQ(frame.closeCode(), 1009);
  EXPECT_EQ(frame.closeReason(), "frame too large");

  other->send("still here");
  ASSERT_TRUE(other->waitMessages(1)) << other->closeReason();
  EXPECT_EQ(other->messages()[0], "still here");
  EXPECT_FALSE(other->isClosed());
}

TEST_F(WebSocketServerTest, BinaryFrameIsRefused) {
  startServer(fast());
  auto raw = openRaw();
  ASSERT_TRUE(raw->sendFrame(2, "\x01\x02\x03"));
  RawFrame frame = raw->readFrame();
  EXPECT_EQ(frame.opcode, 8);
  EXPECT_EQ(frame.closeCode(), 1003);
  EXPECT_EQ(frame.closeReason(), "text frames only");
  raw->sendClose(1003);
  raw->readToEnd();  // the server ends the TCP connection after the close handshake
  raw->shut();
  ASSERT_TRUE(waitUntil([&] { return handler_.closed() == 1; }));
  EXPECT_EQ(handler_.log(0).closeReasons, std::vector<std::string>{"text frames only"});
  EXPECT_TRUE(handler_.log(0).messages.empty());
}

TEST_F(WebSocketServerTest, FragmentedTextMessageArrivesWhole) {
  startServer(fast());
  auto raw = openRaw();
  ASSERT_TRUE(raw->sendFrame(1, "hel", /*fin=*/false));
  ASSERT_TRUE(raw->sendFrame(0, "lo"));
  RawFrame frame = raw->readFrame();
  EXPECT_EQ(frame.opcode, 1);
  EXPECT_EQ(frame.payload, "hello");
}

TEST_F(WebSocketServerTest, MessageRateOverTheBucketCloses) {
  auto settings = fast();
  settings.maxMessagesPerSecond = 5;
  startServer(settings);
  auto client = openClient();
  for (int i = 0; i < 100; ++i) client->send("m" + std::to_string(i));
  ASSERT_TRUE(client->waitClosed());
  EXPECT_EQ(client->closeReason(), "closed by server: 1008 message rate limit exceeded");
  ASSERT_TRUE(waitUntil([&] { return handler_.closed() == 1; }));
  const auto log = handler_.log(0);
  EXPECT_EQ(log.closeReasons, std::vector<std::string>{"message rate limit exceeded"});
  EXPECT_GE(log.messages.size(), 5u);  // the burst
  EXPECT_LT(log.messages.size(), 100u);
}

TEST_F(WebSocketServerTest, SlowReaderIsClosedNeverSkipped) {
  auto settings = fast();
  settings.maxOutgoingMessages = 8;
  // The raw peer answers no pings: on a busy machine its slow reading may outlast the heartbeat, which would
  // end the socket before the close frame is read. The heartbeat has its own test.
  settings.pingIntervalSeconds = 600;
  settings.pongTimeoutSeconds = 600;
  startServer(settings);
  auto raw = openRaw();
  ASSERT_TRUE(waitUntil([&] { return handler_.opened() == 1; }));
  auto session = handler_.session(0);
  // The peer reads nothing: sends succeed until the queue is full (once the kernel's buffers are), then the
  // session is closing. The peer keeps its usual receive buffer: one smaller than a segment would make the
  // sender wait for the kernel's zero-window probes, 8 KB every 200 ms, and reading what piled up take a minute.
  const std::string filler(64 * 1024, '.');
  int accepted = 0;
  while (accepted < 100000 && session->send(std::to_string(accepted) + ":" + filler)) ++accepted;
  ASSERT_LT(accepted, 100000);
  EXPECT_FALSE(session->send("after the end"));

  // What the peer finally reads is a gap-free prefix of what was sent, then the close frame saying why.
  int next = 0;
  RawFrame frame;
  while ((frame = raw->readFrame()).opcode == 1) {
    ASSERT_EQ(frame.payload.substr(0, frame.payload.find(':')), std::to_string(next));
    ++next;
  }
  EXPECT_LE(next, accepted);
  EXPECT_EQ(frame.opcode, 8);
  EXPECT_EQ(frame.closeCode(), 1008);
  EXPECT_EQ(frame.closeReason(), "outgoing queue full");
  raw->sendClose(1008);
  raw->readToEnd();
  raw->shut();
  ASSERT_TRUE(waitUntil([&] { return handler_.closed() == 1; }));
  EXPECT_EQ(handler_.log(0).closeReasons, std::vector<std::string>{"outgoing queue full"});
}

TEST_F(WebSocketServerTest, VanishedClientsAreClosedOnce) {
  startServer(fast());
  auto raw = openRaw();
  auto client = openClient();
  ASSERT_TRUE(waitUntil([&] { return handler_.opened() == 2; }));
  raw->shut();      // no close frame: the TCP connection just ends
  client->destroy();  // our client's destructor closes politely
  ASSERT_TRUE(waitUntil([&] { return handler_.closed() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return server_->sessionCount() == 0; }));
  EXPECT_EQ(handler_.log(0).closeReasons, std::vector<std::string>{"connection lost"});
  EXPECT_EQ(handler_.log(1).closeReasons, std::vector<std::string>{"closed by peer"});
  // A handle kept past the end does nothing.
  EXPECT_FALSE(handler_.session(0)->send("late"));
  handler_.session(0)->close(1000, "late");
}

TEST_F(WebSocketServerTest, SilentPeerIsDroppedByTheHeartbeatWhileAnsweringPeersStay) {
  auto settings = fast();
  settings.pingIntervalSeconds = 0.5;
  settings.pongTimeoutSeconds = 2;
  startServer(settings);
  auto client = openClient();  // answers pings: session 0
  ASSERT_TRUE(waitUntil([&] { return handler_.opened() == 1; }));
  auto raw = openRaw();        // never answers anything: session 1
  ASSERT_TRUE(waitUntil([&] { return handler_.opened() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return handler_.closed() == 1; }));
  EXPECT_EQ(handler_.log(1).closeReasons, std::vector<std::string>{"timeout (no frame and no pong)"});
  // The silent peer was pinged before it was dropped.
  RawFrame frame = raw->readFrame();
  EXPECT_EQ(frame.opcode, 9);
  EXPECT_FALSE(client->isClosed());
  client->send("alive");
  ASSERT_TRUE(client->waitMessages(1)) << client->closeReason();
}

TEST_F(WebSocketServerTest, UpgradePastMaxSessionsIsRefused503) {
  auto settings = fast();
  settings.maxSessions = 1;
  startServer(settings);
  auto first = openClient();
  RawPeer second(server_->port());
  EXPECT_EQ(second.upgrade(server_->port()).rfind("HTTP/1.1 503", 0), 0u);
  auto third = std::make_unique<RecordingClient>(RecordingClient::plain(server_->port()));
  third->start();
  ASSERT_TRUE(third->waitClosed());
  EXPECT_EQ(third->opens(), 0);
  EXPECT_EQ(server_->sessionCount(), 1u);
  first->send("ok");
  ASSERT_TRUE(first->waitMessages(1));
}

TEST_F(WebSocketServerTest, DrainStopsAcceptingAndClosesEverySessionAfterItsQueue) {
  startServer(fast());
  std::vector<std::unique_ptr<RecordingClient>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(openClient());
  ASSERT_TRUE(waitUntil([&] { return handler_.opened() == 3; }));
  server_->stopAccepting();
  RecordingClient late(RecordingClient::plain(server_->port()));
  late.start();
  ASSERT_TRUE(late.waitClosed());
  EXPECT_EQ(late.opens(), 0);

  for (std::size_t i = 0; i < 3; ++i) handler_.session(i)->send("bye " + std::to_string(i));
  EXPECT_TRUE(server_->closeAll(1001, "server shutting down", 10));
  EXPECT_EQ(server_->sessionCount(), 0u);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(clients[i]->waitClosed());
    EXPECT_EQ(clients[i]->messages(), std::vector<std::string>{"bye " + std::to_string(i)});
    EXPECT_EQ(clients[i]->closeReason(), "closed by server: 1001 server shutting down");
    EXPECT_EQ(handler_.log(i).closeReasons, std::vector<std::string>{"server shutting down"});
  }
}

TEST_F(WebSocketServerTest, StopEndsOpenSessionsWithOneCloseEach) {
  startServer(fast());
  auto a = openClient();
  auto b = openClient();
  ASSERT_TRUE(waitUntil([&] { return handler_.opened() == 2; }));
  server_->stop();
  EXPECT_EQ(handler_.closed(), 2u);
  ASSERT_TRUE(a->waitClosed());
  ASSERT_TRUE(b->waitClosed());
  server_->stop();  // idempotent; TearDown stops once more
}

TEST_F(WebSocketServerTest, StartRefusesABusyPort) {
  startServer(fast());
  WebSocketServerSettings settings;
  settings.host = "127.0.0.1";
  settings.port = server_->port();
  RecordingHandler other;
  WebSocketServer second(settings, other);
  EXPECT_THROW(second.start(), std::runtime_error);
}

}  // namespace
}  // namespace td::testing
