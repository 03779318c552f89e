// One tumbledash-server node of a cluster that shares one Redis (and one PostgreSQL store): its identity,
// its lease, the other nodes it knows alive, and the message bus between nodes.
//
// Lease: the node holds the key td:node:ID with a time to live of leaseMs and renews it every heartbeatMs
// (default: 6 s and 2 s). Everything the node lists in Redis (rooms, seats, presence) is renewed with it and
// expires with it, so a node that dies leaves the directory within leaseMs, whoever notices. Each beat also
// reads the other nodes' leases: a node whose lease is gone (or that said goodbye) is reported once through
// onNodeLost, on the heartbeat thread.
//
// Bus: JSON messages {"t": TOPIC, "from": NODE, ...} published to one node's channel (td:node:ID) or to all
// (td:all). Sending only queues: one thread publishes in queue order, so two messages of this node reach a
// receiver in the order they were sent. Receiving runs the topic's handler on the subscriber thread, one
// message at a time in arrival order; the node's own messages to all are not handed back to it. Redis
// pub/sub is at most once: a message sent while a receiver is cut off from Redis is lost to it
// (onResubscribed tells the owner, so state kept from messages can be read again).
//
// Thread-safe. Handlers are registered before start().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/cluster/redis_client.h"

namespace td {

struct ClusterSettings {
  std::string redisUrl;            // redis://HOST:PORT[/DB] (see RedisAddress)
  std::string nodeId;              // empty: a random one
  int64_t leaseMs = 6000;          // a dead node's listings are gone this long after its last beat
  int64_t heartbeatMs = 2000;      // lease renewals; well below leaseMs
  std::function<void(const std::string& line)> log;  // the operator's log; may be empty
};

class ClusterNode {
 public:
  using Json = nlohmann::json;
  using Handler = std::function<void(const Json& message)>;

  // Connects to Redis (throws RedisError when it cannot). Nothing runs before start().
  explicit ClusterNode(ClusterSettings settings);
  ~ClusterNode();  // leave() if not done
  ClusterNode(const ClusterNode&) = delete;
  ClusterNode& operator=(const ClusterNode&) = delete;

  // Before start(): the handler of a topic; the hooks of each beat, of a lost node and of a resubscription.
  void onMessage(const std::string& topic, Handler handler);
  void onHeartbeat(std::function<void()> hook);
  void onNodeLost(std::function<void(const std::string& node)> hook);
  void onResubscribed(std::function<void()> hook);

  // Takes the lease and starts the threads; returns once the bus receives. Throws RedisError.
  void start();
  // A clean goodbye: the queued messages go out, the lease is given up and the others are told at once.
  void leave();
  // Stops as a crash would (for tests of a node's failure): no goodbye, queued messages are dropped, the
  // lease is left to expire.
  void halt();

  const std::string& id() const { return settings_.nodeId; }
  const ClusterSettings& settings() const { return settings_; }
  // Commands of the hubs (one connection, commands one at a time).
  RedisClient& redis() { return *commands_; }

  // Queues a message for one node, or for all with an empty `node`.
  void send(const std::string& node, Json message);
  // Queues a Redis command to run in order with the messages (a write nobody waits for).
  void sendCommand(RedisArgs command);
  // Waits until every queued message is published (false: still some after `seconds`).
  bool flush(double seconds);

  // The node's lease was renewed at the last beat, as far as this node knows (this node is always alive).
  bool isAlive(const std::string& node) const;
  // Redis answered the last command of this node.
  bool available() const { return available_.load(); }
  // Any Redis failure of a hub's command is reported here: logged once, the node counts as cut off until
  // the next successful beat.
  void redisFailed(const std::string& what);

  void log(const std::string& line) const;

 private:
  void beat();
  void heartbeatLoop();
  void publishLoop();
  void dispatch(const std::string& channel, const std::string& payload);
  void lost(const std::string& node);
  void stopThreads();

  ClusterSettings settings_;
  RedisAddress address_;
  std::unique_ptr<RedisClient> commands_;
  std::unique_ptr<RedisClient> heartbeatRedis_;
  std::unique_ptr<RedisClient> publishRedis_;
  std::unique_ptr<RedisSubscriber> subscriber_;

  std::map<std::string, Handler> handlers_;
  std::vector<std::function<void()>> beatHooks_;
  std::vector<std::function<void(const std::string&)>> lostHooks_;
  std::vector<std::function<void()>> resubscribedHooks_;

  std::atomic<bool> available_{true};
  std::atomic<bool> stopping_{false};
  bool started_ = false;
  bool left_ = false;

  mutable std::mutex aliveMutex_;
  std::set<std::string> alive_;  // other nodes with a lease at the last beat

  std::mutex stopMutex_;
  std::condition_variable stopCv_;
  std::thread heartbeat_;

  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<RedisArgs> queue_;  // PUBLISH channel payload, or a queued command
  std::size_t inFlight_ = 0;
  std::thread publisher_;
};

}  // namespace td
