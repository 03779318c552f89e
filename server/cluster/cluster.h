// The cluster parts of one tumbledash-server node, attached to its hosted services: the node (lease, bus),
// the lobby directory the room hub lists its rooms in, the forwarding of players to rooms of other nodes,
// the presence and private messages between nodes, the feed that keeps every node's ranks current and the
// one that carries withdrawn sessions and tokens to every node. Built by the server program with --redis,
// and by tests that run two nodes in one process.
//
// Order: attach before the first client connects; shutdown() after the clients are gone (the front's own
// shutdown), then the services may go. Without a Cluster the services are one node alone, as before.
#pragma once

#include <memory>

#include "server/cluster/cluster_node.h"
#include "server/cluster/credential_feed.h"
#include "server/cluster/lobby_directory.h"
#include "server/cluster/presence_relay.h"
#include "server/cluster/room_forwarding.h"
#include "server/cluster/statistics_feed.h"
#include "server/hosted_services.h"

namespace td {

class Cluster {
 public:
  // Connects to Redis, attaches to the services and starts the node. Throws RedisError.
  Cluster(HostedServices& services, ClusterSettings settings);
  ~Cluster();
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;

  // Ends the forwarded players' proxies, sends what is queued and gives the lease up.
  void shutdown();

  ClusterNode& node() { return *node_; }
  LobbyDirectory& directory() { return *directory_; }
  RoomForwarding& forwarding() { return *forwarding_; }

 private:
  HostedServices& services_;
  std::unique_ptr<ClusterNode> node_;
  std::unique_ptr<LobbyDirectory> directory_;
  std::unique_ptr<RoomForwarding> forwarding_;
  std::unique_ptr<PresenceRelay> presence_;
  std::unique_ptr<StatisticsFeed> statistics_;
  std::unique_ptr<CredentialFeed> credentials_;
  bool down_ = false;
};

}  // namespace td
