// The sign-in's loopback listener with what a local program may send it: a well-formed request reaches the
// handler with its parts; anything malformed, oversized or too slow is answered 400, named in a problem
// line, and never reaches the handler — and the listener keeps serving.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http_client.h"
#include "platform/net/loopback_http_server.h"

namespace td {
namespace {

// Sends `bytes` (optionally pausing before the rest) and returns the whole answer.
std::string exchange(int port, const std::string& bytes, int pauseMs = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // A failed connect yields text that can't start with an HTTP status line, so the caller's prefix
  // check fails and prints it.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return "<no connection>";
  }
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  std::string answer;
  char buffer[4096];
  // Reads until recv returns 0 (the server closed) or an error. No timeout is set on the socket,
  // so the helper depends on the server closing the connection after its answer.
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return answer;
}

// One good request goes first and leaves exactly one entry in `seen`; that entry is the baseline
// each malformed case is measured against. Stopping comes last because everything before it needs
// the same port.
TEST(LoopbackHttpServer, ServesWellFormedRequestsAndDropsTheRest) {
  // Guards `seen` and `problems`: the test thread blocks while it waits for an answer, so the
  // callbacks that fill them run on another thread.
  std::mutex mutex;
  std::vector<HttpServerRequest> seen;
  std::vector<std::string> problems;
  LoopbackHttpServer server(
      [&](const HttpServerRequest& r) {
        std::lock_guard lock(mutex);
        seen.push_back(r);
        return HttpServerResponse{200, "text/plain", "fine", ""};
      },
      [&](const std::string& line) {
        std::lock_guard lock(mutex);
        problems.push_back(line);
      },
      1024);
  const int port = server.start();
  ASSERT_GT(port, 0);

  // A browser's request, through the game's own client.
  HttpReply reply = httpFetch(HttpRequest{.method = "POST", .url = "http://127.0.0.1:" + std::to_string(port) +
                                                                   "/callback?code=a%20b&state=s",
                                          .body = "x=1"});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "fine");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/callback");
  // The query comes without its '?' and still encoded: "%20" is not turned into a space here.
  EXPECT_EQ(seen[0].query, "code=a%20b&state=s");
  EXPECT_EQ(seen[0].body, "x=1");
  // The request above sets no content type, so the client supplies this one for the body; the
  // header is looked up by its lower-case name.
  EXPECT_EQ(seen[0].headers["content-type"], "application/x-www-form-urlencoded");

  // Each row travels on its own connection. The last one promises 10 body bytes, sends 2 and keeps
  // the socket open, so the server has to give up waiting by itself.
  struct Case {
    const char* what;
    std::string bytes;
    int pauseMs = 0;
  } cases[] = {
      {"no request line", "\r\n\r\n"},
      {"not HTTP", "GET /callback SMTP/1.0\r\n\r\n"},
      {"a target that is no path", "GET http://elsewhere/ HTTP/1.1\r\n\r\n"},
      {"a bad length", "POST /callback HTTP/1.1\r\nContent-Length: -5\r\n\r\n"},
      {"a length past the bound", "POST /callback HTTP/1.1\r\nContent-Length: 999999\r\n\r\n"},
      {"headers past the bound", "GET /callback HTTP/1.1\r\nX: " + std::string(2000, 'x') + "\r\n\r\n"},
      {"a body shorter than said, then silence", "POST /callback HTTP/1.1\r\nContent-Length: 10\r\n\r\nab", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t problemsBefore = problems.size();
    const std::string answer = exchange(port, c.bytes, c.pauseMs);
    // rfind from position 0 can match only at the start, so 0 means the answer begins with this
    // status.
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
    // Taken only after the exchange has returned: holding it during the exchange would block the
    // callbacks. The count below also needs the problem line recorded before the connection
    // closes.
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.size(), 1u) << "the handler never sees it";
    EXPECT_EQ(problems.size(), problemsBefore + 1);
  }
  // Still serving.
  EXPECT_EQ(httpFetch(HttpRequest{.url = "http://127.0.0.1:" + std::to_string(port) + "/again"}).status, 200);
  server.stop();
  EXPECT_NE(httpFetch(HttpRequest{.url = "http://127.0.0.1:" + std::to_string(port) + "/"}).error, "")
      << "nothing listens after stop";
}

TEST(HttpClient, FormCodingRoundTripsAndOnlyWebAddressesAreFetched) {
  // The values hold the form syntax's own characters (&, =, +, %), a space, an empty value and a
  // non-ASCII name, which must all survive encoding.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"redirect_uri", "http://127.0.0.1:5/callback?x=1&y=2"}, {"scope", "openid profile"}, {"empty", ""},
      {"ü", "a+b=c%"}};
  EXPECT_EQ(formDecode(formEncode(fields)), fields);
  // The empty piece between "&&" is skipped, "b" without '=' gets an empty value, "%zz" is not
  // hexadecimal and stays as written, and '+' becomes a space.
  EXPECT_EQ(formDecode("a=1&&b&c=%zz&d=x+y"),
            (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", ""}, {"c", "%zz"}, {"d", "x y"}}));
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "127.0.0.1:80"})
    EXPECT_FALSE(httpFetch(HttpRequest{.url = url}).error.empty()) << url;
}

}  // namespace
}  // namespace td
