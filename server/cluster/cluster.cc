/*
 * Wires one cluster node into a set of hosted services: the constructor builds the parts on the
 * node and plugs them into the hubs, and shutdown() takes them out again once.
 */
#include "server/cluster/cluster.h"

namespace td {

Cluster::Cluster(HostedServices& services, ClusterSettings settings) : services_(services) {
  node_ = std::make_unique<ClusterNode>(std::move(settings));
  directory_ = std::make_unique<LobbyDirectory>(*node_);
  forwarding_ = std::make_unique<RoomForwarding>(*node_, services_.roomHub(), *directory_);
  presence_ = std::make_unique<PresenceRelay>(*node_, services_.chatHub());
  statistics_ = std::make_unique<StatisticsFeed>(*node_, services_.backend().leaderboards());
  credentials_ = std::make_unique<CredentialFeed>(*node_, services_.backend().credentials());
  services_.roomHub().setDirectory(directory_.get());
  services_.chatHub().setRelay(presence_.get());
  services_.setRoomLinkFactory([this](RoomHubListener& listener, RefusalHandler onRefused) {
    return forwarding_->makeLink(listener, std::move(onRefused));
  });
  // Started last, since handlers and hooks must be in place before the node's threads run.
  node_->start();
}

Cluster::~Cluster() { shutdown(); }

void Cluster::shutdown() {
  if (down_) return;
  down_ = true;
  // Comes before leave(), whose flush still carries out anything queued here.
  forwarding_->shutdown();
  node_->leave();
  services_.setRoomLinkFactory({});
  services_.roomHub().setDirectory(nullptr);
  services_.chatHub().setRelay(nullptr);
}

}  // namespace td
