/*
 * Accepts connections on one background thread and answers each before taking the next. start
 * binds the socket and launches run, which polls for clients and hands them to serve. serve
 * collects the whole request, parses it, calls the handler and writes the response, or answers 400
 * when a check fails. stop raises the shared flag and waits for the thread before the listening
 * socket is closed.
 */
#include "platform/net/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace td {

namespace {

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Status";
  }
}

void sendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that could end the process.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void respond(int fd, const HttpServerResponse& r) {
  std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
  head += "Content-Type: " + r.contentType + "\r\n";
  head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  head += "Cache-Control: no-store\r\nConnection: close\r\n";
  if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
  sendAll(fd, head + "\r\n" + r.body);
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, so the char goes through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler, ProblemSink onProblem, size_t maxRequestBytes)
    : handler_(std::move(handler)), onProblem_(std::move(onProblem)), maxRequestBytes_(maxRequestBytes) {}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

int LoopbackHttpServer::start(std::string* why) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port; getsockname then writes the chosen one back into addr.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // errno is read before close, which could overwrite it.
    if (why) *why = std::strerror(errno);
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    return 0;
  }
  port_ = ntohs(addr.sin_port);
  // The thread starts last because run uses listener_ at once.
  thread_ = std::thread([this] { run(); });
  return port_;
}

// Must not be called from the handler, which runs on the thread being joined. Repeating it is
// harmless: nothing is left to join and listener_ is -1.
void LoopbackHttpServer::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

void LoopbackHttpServer::run() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The 50 ms limit lets the loop notice stopping_ while no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    serve(client);
    ::close(client);
  }
}

void LoopbackHttpServer::serve(int client) {
  const auto refuse = [&](const std::string& why) {
    if (onProblem_) onProblem_("Loopback HTTP request dropped: " + why);
    respond(client, HttpServerResponse{400, "text/plain; charset=utf-8", "Bad request\n", ""});
  };
  std::string data;
  size_t headerEnd = std::string::npos;
  size_t contentLength = 0;
  char buffer[4096];
  // A slow or silent peer is given two seconds, then dropped: the server has only this thread.
  for (;;) {
    // The 4 is the blank line's "\r\n\r\n". With headerEnd 60 and a 5-byte body, 69 bytes are
    // needed; without a Content-Length the body counts as empty.
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return refuse("the request did not arrive in time");
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return refuse("the connection closed before the request was complete");
    data.append(buffer, static_cast<size_t>(n));
    if (data.size() > maxRequestBytes_) return refuse("the request is longer than allowed");
    if (headerEnd == std::string::npos) {
      // Searches all data so far, since the terminator may be split between two reads.
      headerEnd = data.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        const std::string head = lower(data.substr(0, headerEnd));
        // The leading line break ties the match to the start of a header line, so a longer name
        // ending in "content-length" does not match.
        const size_t at = head.find("\r\ncontent-length:");
        if (at != std::string::npos) {
          const size_t end = head.find("\r\n", at + 2);
          // 17 is the length of the searched text. For the last header, end is npos and substr
          // simply stops at the end of head.
          const std::string value = trim(head.substr(at + 17, end - at - 17));
          // Nine digits at most keep stoul and the sum below from overflowing.
          if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 9)
            return refuse("bad Content-Length");
          contentLength = std::stoul(value);
          // Refuses on the announced length, without waiting for the body.
          if (headerEnd + 4 + contentLength > maxRequestBytes_) return refuse("the request is longer than allowed");
        }
      }
    }
  }
  HttpServerRequest request;
  const std::string head = data.substr(0, headerEnd);
  const size_t lineEnd = head.find("\r\n");
  const std::string line = head.substr(0, lineEnd);
  const size_t sp1 = line.find(' ');
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is "/a?b=1", the path "/a"
  // and the query "b=1".
  const size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
  if (sp2 == std::string::npos || line.compare(sp2 + 1, 5, "HTTP/") != 0) return refuse("bad request line");
  request.method = line.substr(0, sp1);
  const std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  if (target.empty() || target[0] != '/') return refuse("bad request target");
  const size_t q = target.find('?');
  request.path = target.substr(0, q);
  if (q != std::string::npos) request.query = target.substr(q + 1);
  // Without a line break there are no headers, and the loop is skipped.
  size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (at < head.size()) {
    size_t end = head.find("\r\n", at);
    if (end == std::string::npos) end = head.size();
    const std::string header = head.substr(at, end - at);
    const size_t colon = header.find(':');
    // Splits at the first colon, so "Host: localhost:80" keeps its port. A repeated name replaces
    // the earlier value, and a line without a colon is ignored.
    if (colon != std::string::npos) request.headers[lower(trim(header.substr(0, colon)))] = trim(header.substr(colon + 1));
    at = end + 2;
  }
  // Bytes received beyond the announced length are left out.
  request.body = data.substr(headerEnd + 4, contentLength);
  respond(client, handler_(request));
}

}  // namespace td
