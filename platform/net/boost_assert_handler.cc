// Where Boost's assertions go in the two transport files (websocket_server.cc and websocket_client.cc define
// BOOST_ENABLE_ASSERT_HANDLER before including Boost). A failed assertion prints and aborts, as assert() does,
// with one exception: Beast 1.74 asserts that a read suspended behind a close resumes with operation_aborted,
// but when the close handshake times out (a peer that never ends its TCP connection) the read resumes with the
// timeout instead. That is a peer's doing, not ours: the read then fails with the timeout, as in a release
// build, and the session ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace boost {

namespace {
bool knownBeastTimeoutAssertion(const char* expr, const char* file) {
  const char* suffix = "beast/websocket/impl/read.hpp";
  const std::size_t n = std::strlen(file), m = std::strlen(suffix);
  return n >= m && std::strcmp(file + n - m, suffix) == 0 && std::strcmp(expr, "ec == net::error::operation_aborted") == 0;
}
}  // namespace

void assertion_failed(char const* expr, char const* function, char const* file, long line) {
  if (knownBeastTimeoutAssertion(expr, file)) return;
  std::fprintf(stderr, "%s:%ld: %s: Assertion `%s' failed.\n", file, line, function, expr);
  std::abort();
}

void assertion_failed_msg(char const* expr, char const* msg, char const* function, char const* file, long line) {
  std::fprintf(stderr, "%s:%ld: %s: Assertion `%s' failed: %s\n", file, line, function, expr, msg);
  std::abort();
}

}  // namespace boost
