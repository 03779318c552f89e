// LoopbackHttpServer: a very small HTTP/1.1 server on 127.0.0.1 (a free port the system picks), for the one
// place the game itself must be reachable by a browser: the redirect that ends a sign-in in the system
// browser. It serves one request per connection (Connection: close) on its own thread, in arrival order;
// a request that is malformed or longer than `maxRequestBytes` is answered 400 and dropped, with a log
// line through `onProblem`. The handler runs on the server's thread. stop() (also the destructor) closes
// the socket and joins the thread; the handler is never called after it returns.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace td {

struct HttpServerRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query
  std::string query;   // after "?", undecoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpServerResponse {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  std::string location;  // sent as Location when not empty (redirects)
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<HttpServerResponse(const HttpServerRequest&)>;
  using ProblemSink = std::function<void(const std::string&)>;

  LoopbackHttpServer(Handler handler, ProblemSink onProblem = {}, size_t maxRequestBytes = 64 * 1024);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Binds and starts serving; the port, or 0 (with `why` set) when the socket could not be opened.
  int start(std::string* why = nullptr);
  int port() const { return port_; }
  void stop();

 private:
  void run();
  void serve(int client);

  Handler handler_;
  ProblemSink onProblem_;
  size_t maxRequestBytes_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace td
