/*
 * Keeps one node's lease in Redis, tracks which other nodes hold theirs, and carries JSON messages
 * between them over pub/sub. After start(), the heartbeat thread renews the lease and compares the
 * others with alive_, the publisher thread drains queue_ in batches, and the subscriber passes
 * arriving messages to dispatch(). Heartbeat and publisher have a Redis client each, so retries in
 * one do not occupy the other's. Handlers and hooks are read without a lock, which is why they are
 * registered before start(). Of leave() and halt(), only the first call takes effect.
 */
#include "server/cluster/cluster_node.h"

#include <chrono>

#include "server/random_secret.h"

namespace td {

namespace {
const std::string kAllChannel = "td:all";
const std::string kNodesKey = "td:nodes";
std::string nodeChannel(const std::string& id) { return "td:node:" + id; }
std::string leaseKey(const std::string& id) { return "td:lease:" + id; }
constexpr std::size_t kMaxBatch = 256;
constexpr std::size_t kMaxQueued = 200000;  // past this a cut-off node drops its oldest messages
}  // namespace

ClusterNode::ClusterNode(ClusterSettings settings) : settings_(std::move(settings)) {
  if (settings_.nodeId.empty()) settings_.nodeId = randomHex(6);
  // Two intervals must fit in one lease, so a single failed beat leaves room for another: with a
  // 6000 ms lease, 3000 passes and 3001 is refused.
  if (settings_.heartbeatMs <= 0 || settings_.heartbeatMs * 2 > settings_.leaseMs)
    throw RedisError("cluster: the heartbeat must be at most half the lease");
  address_ = RedisAddress::parse(settings_.redisUrl);
  commands_ = std::make_unique<RedisClient>(address_);
  heartbeatRedis_ = std::make_unique<RedisClient>(address_);
  publishRedis_ = std::make_unique<RedisClient>(address_);
}

ClusterNode::~ClusterNode() { leave(); }

void ClusterNode::log(const std::string& line) const {
  if (settings_.log) settings_.log("cluster node " + settings_.nodeId + ": " + line);
}

void ClusterNode::onMessage(const std::string& topic, Handler handler) { handlers_[topic] = std::move(handler); }
void ClusterNode::onHeartbeat(std::function<void()> hook) { beatHooks_.push_back(std::move(hook)); }
void ClusterNode::onNodeLost(std::function<void(const std::string&)> hook) { lostHooks_.push_back(std::move(hook)); }
void ClusterNode::onResubscribed(std::function<void()> hook) { resubscribedHooks_.push_back(std::move(hook)); }

void ClusterNode::start() {
  if (started_) return;
  // Subscribed before the first beat, so the node can already receive when others find it in
  // kNodesKey. On a timeout started_ stays false and start() may be tried again.
  subscriber_ = std::make_unique<RedisSubscriber>(
      address_, std::vector<std::string>{kAllChannel, nodeChannel(settings_.nodeId)},
      [this](const std::string& channel, const std::string& payload) { dispatch(channel, payload); },
      [this] {
        log("bus subscribed again after a lost connection");
        for (auto& hook : resubscribedHooks_) hook();
      });
  if (!subscriber_->waitSubscribed(5.0)) {
    subscriber_.reset();
    throw RedisError("cluster: cannot subscribe at " + address_.display());
  }
  started_ = true;
  beat();  // the lease before the first room
  heartbeat_ = std::thread([this] { heartbeatLoop(); });
  publisher_ = std::thread([this] { publishLoop(); });
  log("joined the cluster at " + address_.display() + " (lease " + std::to_string(settings_.leaseMs) + " ms)");
}

void ClusterNode::leave() {
  if (!started_ || left_) return;
  left_ = true;
  // Flushed before stopThreads(), because once stopping_ is set the publisher gives a batch up at
  // its first failure instead of retrying.
  flush(5.0);
  stopThreads();
  try {
    Json bye{{"t", "node-left"}, {"from", settings_.nodeId}};
    // Runs after the heartbeat thread is joined; a beat after the DEL would set the lease again.
    heartbeatRedis_->pipeline({{"DEL", leaseKey(settings_.nodeId)},
                               {"SREM", kNodesKey, settings_.nodeId},
                               {"PUBLISH", kAllChannel, bye.dump()}});
  } catch (const RedisError& e) {
    log(std::string("could not give the lease up (it expires on its own): ") + e.what());
  }
  subscriber_.reset();
  log("left the cluster");
}

void ClusterNode::halt() {
  if (!started_ || left_) return;
  left_ = true;
  {
    std::lock_guard lock(queueMutex_);
    // Emptied first, because the publisher drains whatever is queued before it returns, even when
    // stopping.
    queue_.clear();
  }
  stopThreads();
  subscriber_.reset();
}

void ClusterNode::stopThreads() {
  {
    std::lock_guard lock(stopMutex_);
    // Set under stopMutex_, so the heartbeat cannot test the flag, miss the notification and sleep
    // out a whole interval.
    stopping_ = true;
  }
  stopCv_.notify_all();
  { std::lock_guard lock(queueMutex_); }  // the publisher is waiting or sees stopping_ before it waits
  queueCv_.notify_all();
  if (heartbeat_.joinable()) heartbeat_.join();
  if (publisher_.joinable()) publisher_.join();
}

void ClusterNode::redisFailed(const std::string& what) {
  // exchange() returns the old value, so only the change to cut off is logged, however many
  // commands fail before a beat succeeds.
  if (available_.exchange(false)) log("Redis unreachable, serving this node's own rooms only until it is back: " + what);
}

// ---------------------------------------------------------------------------------------------- leases

void ClusterNode::beat() {
  try {
    const std::string ttl = std::to_string(settings_.leaseMs);
    auto replies = heartbeatRedis_->pipeline(
        {{"SET", leaseKey(settings_.nodeId), "1", "PX", ttl}, {"SADD", kNodesKey, settings_.nodeId},
         {"SMEMBERS", kNodesKey}});
    std::vector<std::string> others;
    // Replies come in command order, so index 2 is the SMEMBERS list.
    for (const auto& member : replies[2].elements)
      if (member.str() != settings_.nodeId) others.push_back(member.str());
    std::vector<RedisArgs> checks;
    for (const auto& n : others) checks.push_back({"EXISTS", leaseKey(n)});
    auto exists = heartbeatRedis_->pipeline(checks);
    std::set<std::string> now;
    std::vector<std::string> gone;
    for (std::size_t i = 0; i < others.size(); ++i) {
      if (exists[i].integer == 1) now.insert(others[i]);
      else gone.push_back(others[i]);
    }
    std::vector<RedisArgs> removals;
    // Set members do not expire as leases do, so whichever node finds an id without a lease
    // removes it.
    for (const auto& n : gone) removals.push_back({"SREM", kNodesKey, n});
    heartbeatRedis_->pipeline(removals);
    std::set<std::string> lostNodes;
    {
      std::lock_guard lock(aliveMutex_);
      // With alive_ {a, b} and now {b, c}, a is reported lost and c joins silently. The hooks run
      // after the lock is released, so they may call isAlive().
      for (const auto& n : alive_)
        if (!now.contains(n)) lostNodes.insert(n);
      alive_ = now;
    }
    if (!available_.exchange(true)) log("Redis reachable again");
    for (const auto& n : lostNodes) {
      log("node " + n + " lost its lease");
      for (auto& hook : lostHooks_) hook(n);
    }
    for (auto& hook : beatHooks_) hook();
  } catch (const RedisError& e) {
    redisFailed(e.what());
  }
}

void ClusterNode::heartbeatLoop() {
  std::unique_lock lock(stopMutex_);
  while (!stopping_) {
    stopCv_.wait_for(lock, std::chrono::milliseconds(settings_.heartbeatMs), [this] { return stopping_.load(); });
    if (stopping_) return;
    // Released during the beat, so stopThreads() can set the flag without waiting for Redis.
    lock.unlock();
    beat();
    lock.lock();
  }
}

bool ClusterNode::isAlive(const std::string& node) const {
  if (node == settings_.nodeId) return true;
  std::lock_guard lock(aliveMutex_);
  return alive_.contains(node);
}

void ClusterNode::lost(const std::string& node) {
  {
    std::lock_guard lock(aliveMutex_);
    // The erase decides whether to report: a node that is unknown or was already reported lost is
    // passed over. The hooks then run on the subscriber thread, whereas beat() calls them from its
    // own.
    if (!alive_.erase(node)) return;
  }
  log("node " + node + " left");
  for (auto& hook : lostHooks_) hook(node);
}

// ------------------------------------------------------------------------------------------------- bus

void ClusterNode::send(const std::string& node, Json message) {
  message["from"] = settings_.nodeId;
  // Invalid UTF-8 in a string is replaced; dump() would otherwise throw.
  sendCommand({"PUBLISH", node.empty() ? kAllChannel : nodeChannel(node),
               message.dump(-1, ' ', false, Json::error_handler_t::replace)});
}

void ClusterNode::sendCommand(RedisArgs command) {
  {
    std::lock_guard lock(queueMutex_);
    if (queue_.size() >= kMaxQueued) queue_.pop_front();
    queue_.push_back(std::move(command));
  }
  queueCv_.notify_one();
}

bool ClusterNode::flush(double seconds) {
  std::unique_lock lock(queueMutex_);
  // inFlight_ covers the batch already taken off the queue. A batch given up also counts as done.
  return queueCv_.wait_for(lock, std::chrono::duration<double>(seconds),
                           [this] { return queue_.empty() && inFlight_ == 0; });
}

void ClusterNode::publishLoop() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queueCv_.wait(lock, [this] { return stopping_.load() || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    std::vector<RedisArgs> batch;
    // 600 queued commands go out as 256, 256 and 88.
    while (!queue_.empty() && batch.size() < kMaxBatch) {
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    inFlight_ = batch.size();
    lock.unlock();
    bool sent = false;
    // Retrying the same batch before taking another keeps the order. The pauses alone add up to
    // about 5 s before it is dropped.
    for (int attempt = 0; !sent && attempt < 50; ++attempt) {
      try {
        publishRedis_->pipeline(batch);
        sent = true;
      } catch (const RedisError& e) {
        redisFailed(e.what());
        if (stopping_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    if (!sent) log("dropped " + std::to_string(batch.size()) + " messages to other nodes: Redis unreachable");
    lock.lock();
    inFlight_ = 0;
    queueCv_.notify_all();
  }
}

void ClusterNode::dispatch(const std::string& channel, const std::string& payload) {
  // With exceptions off, bad JSON yields a discarded value, which fails is_object().
  Json message = Json::parse(payload, nullptr, false);
  if (!message.is_object() || !message.contains("t") || !message["t"].is_string() || !message.contains("from") ||
      !message["from"].is_string()) {
    log("dropped a malformed message on " + channel);
    return;
  }
  const std::string from = message["from"].get<std::string>();
  // Only the shared channel is filtered; a message this node addresses to itself is still handled.
  if (from == settings_.nodeId && channel == kAllChannel) return;
  const std::string topic = message["t"].get<std::string>();
  if (topic == "node-left") return lost(from);
  auto it = handlers_.find(topic);
  if (it == handlers_.end()) {
    log("dropped a message of unknown topic " + topic + " from " + from);
    return;
  }
  try {
    it->second(message);
  } catch (const std::exception& e) {
    log("dropped a message of topic " + topic + " from " + from + ": " + e.what());
  }
}

}  // namespace td
