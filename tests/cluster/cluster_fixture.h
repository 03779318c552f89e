// Two or three server nodes in one test process, sharing one store (an SQLite file every node opens) and one
// throwaway Redis (tools/throwaway_redis.sh, one per test process, emptied before each test), and clients
// that talk to a node's hubs through the links a front would use.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/cluster/cluster.h"
#include "server/hosted_services.h"
#include "server/recording_listeners.h"
#include "server/backend_fixtures.h"
#include "throwaway_script.h"

namespace td::testing {

// Polls until `done` holds (true) or `seconds` pass (false).
inline bool eventually(const std::function<bool()>& done, double seconds = 5.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class ThrowawayRedis {
 public:
  static ThrowawayRedis& instance() {
    static ThrowawayRedis* server = new ThrowawayRedis();  // the script stops it when the process ends
    return *server;
  }
  bool ready() const { return script_.ready(); }
  const std::string& whyNot() const { return script_.firstLine(); }
  std::string url() const { return "redis+unix://" + script_.firstLine().substr(6); }

 private:
  ThrowawayRedis() : script_("throwaway_redis.sh") {}
  ThrowawayScript script_;
};

inline constexpr const char* kAppVersion = "1.0_com.tumbledash.mobile";

struct ClusterTestNode {
  ClusterTestNode(const std::string& dataDir, const std::string& name, int64_t leaseMs) {
    HostedServicesSettings s;
    s.dataDir = dataDir;
    s.backend = testBackendSettings();
    services = std::make_unique<HostedServices>(s);
    ClusterSettings c;
    c.redisUrl = ThrowawayRedis::instance().url();
    c.nodeId = name;
    c.leaseMs = leaseMs;
    c.heartbeatMs = leaseMs / 3;
    cluster = std::make_unique<Cluster>(*services, c);
  }
  ~ClusterTestNode() {
    if (cluster) cluster->shutdown();
  }
  std::unique_ptr<HostedServices> services;
  std::unique_ptr<Cluster> cluster;
};

// One signed-in player with a room link and a chat link to one node.
struct ClusterPlayer {
  ClusterPlayer(ClusterTestNode& node, const std::string& customId) : node(node) {
    Backend& backend = node.services->backend();
    auto login = backend.loginWithCustomId(kTitle, customId, true);
    EXPECT_TRUE(login.ok());
    id = login.value().playerId;
    session = login.value().sessionTicket;
    auto token = backend.getRoomServiceToken(session, kAppId);
    EXPECT_TRUE(token.ok());
    auth = AuthValues{id, {{"username", id}, {"Token", token.value()}}};
    room = node.services->makeRoomLink(roomEvents, [this](const char* verb, const ServiceError& e) {
      roomEvents.add(std::string("refused ") + verb + ": " + e.message);
    });
    chat = std::make_unique<HubChatLink>(node.services->chatHub(), chatEvents, RefusalHandler{});
  }
  // Connected to the room service and in its lobby.
  void enterLobby() {
    room->connect(auth, kAppVersion);
    room->joinLobby();
  }
  bool heard(const std::string& line, double seconds = 5.0) {
    return eventually([&] { return roomEvents.has(line); }, seconds);
  }
  bool heardChat(const std::string& line, double seconds = 5.0) {
    return eventually([&] { return chatEvents.has(line); }, seconds);
  }

  ClusterTestNode& node;
  std::string id, session;
  AuthValues auth;
  RecordingRoomListener roomEvents;
  RecordingChatListener chatEvents;
  std::unique_ptr<RoomHubLink> room;
  std::unique_ptr<HubChatLink> chat;
};

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThrowawayRedis& redis = ThrowawayRedis::instance();
    ASSERT_TRUE(redis.ready()) << "no throwaway Redis: " << redis.whyNot();
    RedisClient(RedisAddress::parse(redis.url())).command({"FLUSHALL"});
  }
  std::unique_ptr<ClusterTestNode> startNode(const std::string& name, int64_t leaseMs = 3000) {
    return std::make_unique<ClusterTestNode>(dir.path(), name, leaseMs);
  }
  TempDir dir;
};

}  // namespace td::testing
