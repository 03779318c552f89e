/*
 * Links this node's leaderboards to the cluster bus in both directions: local changes are
 * published as messages, and messages from other nodes are applied to the local ranks and names.
 */
#include "server/cluster/statistics_feed.h"

namespace td {

StatisticsFeed::StatisticsFeed(ClusterNode& node, Leaderboards& leaderboards) : node_(node), leaderboards_(leaderboards) {
  Leaderboards::Publisher publisher;
  publisher.statistics = [this](AccountNo account, std::span<const std::pair<std::string, int64_t>> values) {
    ClusterNode::Json list = ClusterNode::Json::array();
    // Each entry becomes a two-element array such as ["wins", 12], which the receiver reads back
    // by position, 0 for the name and 1 for the value.
    for (const auto& [name, value] : values) list.push_back({name, value});
    node_.send("", {{"t", "stats"}, {"account", account}, {"values", std::move(list)}});
  };
  publisher.renamed = [this](AccountNo account, std::string_view displayName) {
    node_.send("", {{"t", "rename"}, {"account", account}, {"name", std::string(displayName)}});
  };
  leaderboards_.setPublisher(std::move(publisher));
  node_.onMessage("stats", [this](const ClusterNode::Json& m) {
    const auto account = m.at("account").get<AccountNo>();
    for (const auto& entry : m.at("values"))
      leaderboards_.applyRemote(account, entry.at(0).get<std::string>(), entry.at(1).get<int64_t>());
  });
  node_.onMessage("rename", [this](const ClusterNode::Json& m) {
    leaderboards_.applyRemoteRename(m.at("account").get<AccountNo>(), m.at("name").get<std::string>());
  });
  node_.onResubscribed([this] { leaderboards_.reload(); });
}

// The publisher's callbacks capture this object, so they are taken out before it goes.
StatisticsFeed::~StatisticsFeed() { leaderboards_.setPublisher({}); }

}  // namespace td
