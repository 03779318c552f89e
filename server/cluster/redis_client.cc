/*
 * Wraps hiredis in a client for commands and a subscriber for channels, each with its own
 * connection. RedisClient's calls end in runLocked(), which connects if needed, sends the commands
 * together and reads the replies in the same order, all under one mutex. RedisSubscriber runs a
 * thread that holds one session after another and calls its handlers from there. A lost connection
 * is thrown as RedisError by the client and retried by the subscriber. An error reply to a command
 * is returned as a RedisReply, so callers have to look at its kind.
 */
#include "server/cluster/redis_client.h"

#include <hiredis/hiredis.h>
#include <poll.h>

#include <chrono>
#include <map>

namespace td {

namespace {

// Splits seconds into whole seconds and microseconds: 2.5 becomes 2 and 500000.
timeval toTimeval(double seconds) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds);
  tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
  return tv;
}

// Copies a hiredis reply, nested arrays included, so the original can be freed right after. A null
// pointer, a nil or another type not handled here gives the default RedisReply. Texts are copied
// by length because Redis strings may contain zero bytes.
RedisReply convert(const redisReply* r) {
  RedisReply out;
  if (!r) return out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Kind::Integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
      out.kind = RedisReply::Kind::Text;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_STATUS:
      out.kind = RedisReply::Kind::Status;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.kind = RedisReply::Kind::Error;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::Array;
      for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(convert(r->element[i]));
      break;
    default:
      break;
  }
  return out;
}

// Formats a command into the connection's output buffer; nothing is sent yet. Lengths are passed
// along so arguments may hold spaces or zero bytes, and the pointers are needed only during the
// call.
void appendArgs(redisContext* c, const RedisArgs& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lens;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
}

// Connects, logs in and selects the database, in that order, since a server that wants a password
// refuses other commands before AUTH. The caller owns the returned context and must free it. On
// failure the context is freed here before RedisError is thrown.
redisContext* open(const RedisAddress& a, double timeoutSeconds) {
  const timeval tv = toTimeval(timeoutSeconds);
  redisContext* c = a.unixSocket.empty() ? redisConnectWithTimeout(a.host.c_str(), a.port, tv)
                                         : redisConnectUnixWithTimeout(a.unixSocket.c_str(), tv);
  if (!c) throw RedisError("cannot reach Redis at " + a.display() + ": out of memory");
  if (c->err) {
    // The text lives inside the context, so it is copied before the context is freed.
    std::string why = c->errstr;
    redisFree(c);
    throw RedisError("cannot reach Redis at " + a.display() + ": " + why);
  }
  // The timeout given on connecting covers the connection attempt; this one covers later reads and
  // writes.
  redisSetTimeout(c, tv);
  // Sends one command and waits for its reply. It frees the context before throwing, so nothing
  // may use the context after a failure.
  auto check = [&](const RedisArgs& args, const char* what) {
    appendArgs(c, args);
    void* raw = nullptr;
    if (redisGetReply(c, &raw) != REDIS_OK) {
      std::string why = c->errstr;
      redisFree(c);
      throw RedisError(std::string("Redis at ") + a.display() + ": " + what + ": " + why);
    }
    RedisReply r = convert(static_cast<redisReply*>(raw));
    freeReplyObject(raw);
    if (r.isError()) {
      redisFree(c);
      // The server's text names the failure ("WRONGPASS ..."), never the password.
      throw RedisError(std::string("Redis at ") + a.display() + ": " + what + " refused: " + r.text);
    }
  };
  if (!a.password.empty()) {
    // Without a user name, AUTH takes the password alone and logs in the default user.
    if (a.user.empty()) check({"AUTH", a.password}, "AUTH");
    else check({"AUTH", a.user, a.password}, "AUTH");
  }
  if (a.db != 0) check({"SELECT", std::to_string(a.db)}, "SELECT");
  return c;
}

// Decodes %XX in a user name or password, so "%40" gives '@'. A '%' with fewer than two characters
// after it is kept, so "50%" stays unchanged.
std::string percentDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const std::string hex(s.substr(i + 1, 2));
      char* end = nullptr;
      const long v = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(v));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

int parseNumber(std::string_view text, int lo, int hi, const char* what) {
  // At most six digits means at most 999999, so the sum below cannot overflow an int before the
  // range is checked.
  if (text.empty() || text.size() > 6) throw RedisError(std::string("Redis address: bad ") + what);
  int v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') throw RedisError(std::string("Redis address: bad ") + what);
    v = v * 10 + (ch - '0');
  }
  if (v < lo || v > hi) throw RedisError(std::string("Redis address: bad ") + what);
  return v;
}

}  // namespace

bool isRedisUrl(std::string_view url) { return url.starts_with("redis://") || url.starts_with("redis+unix://"); }

// Parses both address forms and throws RedisError for what it cannot read. Parts that are missing,
// such as port or database, keep the defaults of RedisAddress.
RedisAddress RedisAddress::parse(std::string_view url) {
  RedisAddress a;
  if (url.starts_with("redis+unix://")) {
    std::string_view rest = url.substr(13);
    if (auto q = rest.find('?'); q != std::string_view::npos) {
      std::string_view query = rest.substr(q + 1);
      rest = rest.substr(0, q);
      if (!query.starts_with("db=")) throw RedisError("Redis address: only ?db=N is understood");
      a.db = parseNumber(query.substr(3), 0, 1000, "db");
    }
    if (rest.empty() || rest.front() != '/') throw RedisError("Redis address: redis+unix:// wants an absolute path");
    a.unixSocket = std::string(rest);
    return a;
  }
  if (!url.starts_with("redis://")) throw RedisError("Redis address: wants redis://HOST:PORT");
  std::string_view rest = url.substr(8);
  // The first slash ends the host part before credentials are looked at, so a slash in a password
  // must be written as %2F. A slash with nothing after it keeps the default database.
  if (auto slash = rest.find('/'); slash != std::string_view::npos) {
    if (slash + 1 < rest.size()) a.db = parseNumber(rest.substr(slash + 1), 0, 1000, "db");
    rest = rest.substr(0, slash);
  }
  // Splits at the last '@', so "u:a@b@host" gives the credentials "u:a@b" and the host "host".
  if (auto at = rest.rfind('@'); at != std::string_view::npos) {
    std::string_view cred = rest.substr(0, at);
    rest = rest.substr(at + 1);
    // Splits at the first colon, so the password may contain more of them. Without a colon the
    // whole text is the password.
    if (auto colon = cred.find(':'); colon != std::string_view::npos) {
      a.user = percentDecode(cred.substr(0, colon));
      a.password = percentDecode(cred.substr(colon + 1));
    } else {
      a.password = percentDecode(cred);
    }
  }
  if (rest.empty()) throw RedisError("Redis address: no host");
  // An IPv6 host contains colons itself, so the bracketed form must be handled before the search
  // for a port below.
  if (rest.front() == '[') {
    auto close = rest.find(']');
    if (close == std::string_view::npos) throw RedisError("Redis address: bad IPv6 host");
    a.host = std::string(rest.substr(1, close - 1));
    rest = rest.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') throw RedisError("Redis address: bad port");
      a.port = parseNumber(rest.substr(1), 1, 65535, "port");
    }
    return a;
  }
  if (auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    a.port = parseNumber(rest.substr(colon + 1), 1, 65535, "port");
    rest = rest.substr(0, colon);
  }
  // Checked again because text such as ":6379" is not empty until its port has been cut off.
  if (rest.empty()) throw RedisError("Redis address: no host");
  a.host = std::string(rest);
  return a;
}

// Gives the address for messages and leaves out user and password, so it can appear in errors and
// logs.
std::string RedisAddress::display() const {
  std::string out = unixSocket.empty() ? "redis://" + host + ":" + std::to_string(port) : "redis+unix://" + unixSocket;
  if (db != 0) out += (unixSocket.empty() ? "/" : "?db=") + std::to_string(db);
  return out;
}

// Gives a shared empty string for kinds other than Text and Status, so callers can compare without
// checking the kind. The text of an error has to be read from the field itself.
const std::string& RedisReply::str() const {
  static const std::string kEmpty;
  return kind == Kind::Text || kind == Kind::Status ? text : kEmpty;
}

// ------------------------------------------------------------------------------------------------ client

RedisClient::RedisClient(RedisAddress address, double timeoutSeconds)
    : address_(std::move(address)), timeoutSeconds_(timeoutSeconds) {
  std::lock_guard lock(mutex_);
  // Throws if Redis cannot be reached, so construction fails instead of leaving a client without a
  // connection.
  connectLocked();
}

RedisClient::~RedisClient() {
  if (context_) redisFree(context_);
}

void RedisClient::connectLocked() {
  if (context_) redisFree(context_);
  // Cleared before open(), which may throw; otherwise the destructor would free the old context a
  // second time.
  context_ = nullptr;
  context_ = open(address_, timeoutSeconds_);
}

void RedisClient::ensureLocked() {
  // hiredis keeps err set once a connection has failed, and such a context cannot be used again.
  if (!context_ || context_->err) connectLocked();
}

// Needs mutex_ held. Commands are queued first and the replies read afterwards, which costs one
// round trip for many commands. If the connection breaks, the replies already read are discarded
// with the exception and nothing is sent again, although the server may have run some of the
// commands.
std::vector<RedisReply> RedisClient::runLocked(const std::vector<RedisArgs>& commands) {
  ensureLocked();
  for (const auto& args : commands) appendArgs(context_, args);
  std::vector<RedisReply> replies;
  replies.reserve(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(context_, &raw) != REDIS_OK) {
      const std::string why = context_->errstr;
      redisFree(context_);
      context_ = nullptr;  // made again by the next command
      throw RedisError("Redis at " + address_.display() + ": " + why);
    }
    replies.push_back(convert(static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
  }
  return replies;
}

RedisReply RedisClient::command(const RedisArgs& args) {
  std::lock_guard lock(mutex_);
  return runLocked({args}).front();
}

std::vector<RedisReply> RedisClient::pipeline(const std::vector<RedisArgs>& commands) {
  // Returns before locking or connecting, so callers may pass an empty list at no cost.
  if (commands.empty()) return {};
  std::lock_guard lock(mutex_);
  return runLocked(commands);
}

// Runs a script by its digest, so the source is sent only when the server does not have it. The
// digests are shared by all clients of the process.
RedisReply RedisClient::script(const std::string& source, const std::vector<std::string>& keys, const RedisArgs& argv) {
  // Digests of the scripts this process loaded; a restarted Redis has forgotten them (NOSCRIPT): load again.
  static std::mutex digestsMutex;
  static std::map<std::string, std::string> digests;
  std::string sha;
  {
    std::lock_guard lock(digestsMutex);
    if (auto it = digests.find(source); it != digests.end()) sha = it->second;
  }
  // The digest lock is not held while the source is sent. Two threads may load the same script at
  // once, which does no harm because the same source gives the same digest.
  auto load = [&] {
    RedisReply r = command({"SCRIPT", "LOAD", source});
    if (r.kind != RedisReply::Kind::Text) throw RedisError("Redis refused a script: " + r.text);
    std::lock_guard lock(digestsMutex);
    digests[source] = r.text;
    return r.text;
  };
  if (sha.empty()) sha = load();
  // The key count tells Redis where KEYS end and ARGV begins. With no keys it is 0 and all values
  // arrive in ARGV.
  RedisArgs args{"EVALSHA", sha, std::to_string(keys.size())};
  args.insert(args.end(), keys.begin(), keys.end());
  args.insert(args.end(), argv.begin(), argv.end());
  RedisReply r = command(args);
  // NOSCRIPT means the script did not run, so running it again cannot apply its effects twice.
  // This is done once; a second error goes back to the caller.
  if (r.isError() && r.text.starts_with("NOSCRIPT")) {
    args[1] = load();
    r = command(args);
  }
  return r;
}

// -------------------------------------------------------------------------------------------- subscriber

RedisSubscriber::RedisSubscriber(RedisAddress address, std::vector<std::string> channels, Handler handler,
                                 std::function<void()> onResubscribed)
    : address_(std::move(address)),
      channels_(std::move(channels)),
      handler_(std::move(handler)),
      onResubscribed_(std::move(onResubscribed)) {
  // Started in the constructor's body, when the members set above are ready for run() to read.
  thread_ = std::thread([this] { run(); });
}

RedisSubscriber::~RedisSubscriber() {
  // The thread checks this flag between short waits, so the join is brief unless a connection
  // attempt or a handler is still running.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// Waits until a first subscription was complete, checking every 5 ms. The counter does not go
// down, so the result stays true after a later loss of connection.
bool RedisSubscriber::waitSubscribed(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (subscriptions_.load() == 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Holds sessions until stopped. The pause between them is ten steps of 50 ms, so a stop is noticed
// without waiting out the full half second.
void RedisSubscriber::run() {
  while (!stop_) {
    session();
    if (stop_) return;
    // Lost or not reached: try again shortly.
    for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Runs one connection from SUBSCRIBE until it fails or the subscriber is stopped. Returns whether
// all channels were confirmed in that time.
bool RedisSubscriber::session() {
  redisContext* c = nullptr;
  try {
    c = open(address_, 2.0);
  } catch (const RedisError&) {
    return false;
  }
  RedisArgs sub{"SUBSCRIBE"};
  sub.insert(sub.end(), channels_.begin(), channels_.end());
  appendArgs(c, sub);
  int written = 0;
  // One call may write only part of the buffer, so it is repeated until everything is out.
  while (!written) {
    if (redisBufferWrite(c, &written) != REDIS_OK) {
      redisFree(c);
      return false;
    }
  }
  bool subscribed = false;
  std::size_t confirmed = 0;
  // Read before this session adds to the counter; otherwise the first subscription would already
  // count as a repeated one.
  const bool again = subscriptions_.load() > 0;
  while (!stop_) {
    void* raw = nullptr;
    // Takes a reply that is already buffered and does not wait. Buffered replies are used up
    // before polling, as one read can bring several messages and poll() would not report those
    // again.
    if (redisGetReplyFromReader(c, &raw) != REDIS_OK) break;
    if (!raw) {
      pollfd p{c->fd, POLLIN, 0};
      // Waits at most 100 ms so that stop_ is seen on a quiet channel, where a blocking read would
      // run into the connection's timeout.
      const int n = ::poll(&p, 1, 100);
      if (n < 0 && errno != EINTR) break;
      if (n > 0 && redisBufferRead(c) != REDIS_OK) break;
      continue;
    }
    RedisReply r = convert(static_cast<redisReply*>(raw));
    freeReplyObject(raw);
    if (r.kind != RedisReply::Kind::Array || r.elements.size() < 3) continue;
    const std::string& kind = r.elements[0].str();
    if (kind == "subscribe") {
      // Redis confirms channels one at a time, so with three channels the third confirmation
      // completes the subscription.
      if (++confirmed == channels_.size()) {
        subscribed = true;
        subscriptions_.fetch_add(1);
        // Runs on this thread before later messages are handled, so whatever it resets is done
        // before they arrive.
        if (again && onResubscribed_) onResubscribed_();
      }
    } else if (kind == "message") {
      // Element 1 is the channel and element 2 the payload. The handler runs on this thread, and
      // the next message waits until it returns.
      handler_(r.elements[1].str(), r.elements[2].str());
    }
  }
  redisFree(c);
  return subscribed;
}

}  // namespace td
