// Keeps the in-memory ranks of every node (Leaderboards) in step with the statistics written on any node.
// The store (PostgreSQL, shared) stays the truth; each node's write goes to every other node as a "stats"
// message {account, values [[name, value]]} once the store holds it, and is applied there to the ranks;
// a display name changed on a node goes the same way as a "rename" message {account, name}, so the names
// every node keeps beside its ranks follow it.
// Staleness bound: a rank read on one node reflects a write on another as soon as that message arrives
// (one Redis pub/sub hop, milliseconds on a LAN); a node that was cut off from Redis (and may have missed
// messages) reads every rank and name again from the store when it is subscribed again.
#pragma once

#include "server/cluster/cluster_node.h"
#include "server/leaderboards.h"

namespace td {

class StatisticsFeed {
 public:
  // Registers its topic and hooks: before node.start().
  StatisticsFeed(ClusterNode& node, Leaderboards& leaderboards);
  ~StatisticsFeed();

 private:
  ClusterNode& node_;
  Leaderboards& leaderboards_;
};

}  // namespace td
