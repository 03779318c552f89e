// A small synchronous client of one Redis server over hiredis: the cluster's shared fast state (lobby
// directory, seat claims, leases, presence) and its message bus (pub/sub) live there.
//
//   RedisAddress  redis://[[USER]:PASSWORD@]HOST[:PORT][/DB] (port 6379, db 0 by default), or
//                 redis+unix:///path/to/socket[?db=N]; the password is sent with AUTH and never logged.
//   RedisClient   one connection, commands given as argument lists (never formatted into a command text, so
//                 no outside value can change what a command does). A lost connection is made again on the
//                 next command; a command that fails on the way throws RedisError (the caller decides).
//                 Thread-safe: one command at a time, in call order.
//   RedisSubscriber  its own connection and thread: SUBSCRIBE to channels, each message handed to the
//                 handler on that thread in the order Redis delivered it. After a lost connection it connects
//                 and subscribes again (messages published in between are lost, as pub/sub is) and tells the
//                 owner through onResubscribed, so state kept from messages can be read again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct redisContext;

namespace td {

class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RedisAddress {
  std::string host = "127.0.0.1";
  int port = 6379;
  std::string unixSocket;  // set: connect there instead of host:port
  std::string user;
  std::string password;  // secret: never logged
  int db = 0;

  // Throws RedisError for a malformed address.
  static RedisAddress parse(std::string_view url);
  // The address for log lines: without the password.
  std::string display() const;
};

bool isRedisUrl(std::string_view url);

// One reply. Arrays hold replies; an error reply is kept (not thrown) so scripts can answer refusals.
struct RedisReply {
  enum class Kind { Nil, Integer, Text, Array, Error, Status };
  Kind kind = Kind::Nil;
  int64_t integer = 0;
  std::string text;  // Text, Error and Status
  std::vector<RedisReply> elements;

  bool isNil() const { return kind == Kind::Nil; }
  bool isError() const { return kind == Kind::Error; }
  // The text of a Text or Status reply, else "".
  const std::string& str() const;
};

using RedisArgs = std::vector<std::string>;

class RedisClient {
 public:
  // Connects at once; throws RedisError when the server cannot be reached.
  RedisClient(RedisAddress address, double timeoutSeconds = 2.0);
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  RedisReply command(const RedisArgs& args);
  // Several commands in one round trip; the replies in the same order.
  std::vector<RedisReply> pipeline(const std::vector<RedisArgs>& commands);

  // Runs a Lua script by its digest, loading it first when the server does not hold it yet.
  RedisReply script(const std::string& source, const std::vector<std::string>& keys, const RedisArgs& argv);

  const RedisAddress& address() const { return address_; }

 private:
  void connectLocked();
  void ensureLocked();
  std::vector<RedisReply> runLocked(const std::vector<RedisArgs>& commands);

  RedisAddress address_;
  double timeoutSeconds_;
  std::mutex mutex_;
  redisContext* context_ = nullptr;
};

class RedisSubscriber {
 public:
  using Handler = std::function<void(const std::string& channel, const std::string& message)>;

  RedisSubscriber(RedisAddress address, std::vector<std::string> channels, Handler handler,
                  std::function<void()> onResubscribed = {});
  ~RedisSubscriber();  // stops the thread
  RedisSubscriber(const RedisSubscriber&) = delete;
  RedisSubscriber& operator=(const RedisSubscriber&) = delete;

  // Blocks until the first subscription is confirmed (true) or the time is up (false).
  bool waitSubscribed(double seconds);

 private:
  void run();
  bool session();  // one connection's life; false when stopping

  RedisAddress address_;
  std::vector<std::string> channels_;
  Handler handler_;
  std::function<void()> onResubscribed_;
  std::atomic<bool> stop_{false};
  std::atomic<int> subscriptions_{0};
  std::thread thread_;
};

}  // namespace td
