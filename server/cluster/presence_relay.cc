/*
 * Passes presence and private messages between the local chat hub and the other nodes. Outgoing
 * changes are broadcast, and presence is also kept in a Redis hash with one field per node, which
 * lookup() reads for users whose broadcasts this node did not hear. Incoming messages and lost
 * nodes are handed straight to the hub.
 */
#include "server/cluster/presence_relay.h"

#include "contract/chat_types.h"

namespace td {

namespace {
std::string presenceKey(const std::string& user) { return "td:presence:" + user; }
// One day, 24 * 60 * 60 * 1000 ms, kept as text because it is sent as a command argument.
constexpr const char* kPresenceKeepMs = "86400000";
}  // namespace

PresenceRelay::PresenceRelay(ClusterNode& node, ChatHub& hub) : node_(node), hub_(hub) {
  node_.onMessage("presence", [this](const ClusterNode::Json& m) {
    // The message built in presenceChanged() has no "from", so the node has to supply it on the
    // way.
    RemotePresence p{m.at("from").get<std::string>(), m.at("user").get<std::string>(), m.at("status").get<int>(),
                     m.at("hasMessage").get<bool>(), m.at("message").get<std::string>()};
    hub_.remotePresence(p);
  });
  node_.onMessage("pm", [this](const ClusterNode::Json& m) {
    hub_.remotePrivateMessage(m.at("sender").get<std::string>(), m.at("target").get<std::string>(),
                              m.at("text").get<std::string>());
  });
  node_.onNodeLost([this](const std::string& n) { hub_.remoteNodeLost(n); });
}

void PresenceRelay::presenceChanged(const std::string& user, int status, bool hasMessage, const std::string& message) {
  ClusterNode::Json m{{"t", "presence"}, {"user", user}, {"status", status}, {"hasMessage", hasMessage},
                      {"message", message}};
  if (status == static_cast<int>(ChatUserStatus::Offline)) {
    // Removes this node's field only, so the user stays present through connections on other
    // nodes.
    node_.sendCommand({"HDEL", presenceKey(user), node_.id()});
  } else {
    ClusterNode::Json kept{{"status", status}, {"hasMessage", hasMessage}, {"message", message}};
    node_.sendCommand({"HSET", presenceKey(user), node_.id(), kept.dump()});
    // The expiry belongs to the whole hash, so a change on one node also prolongs the entries of
    // the others.
    node_.sendCommand({"PEXPIRE", presenceKey(user), kPresenceKeepMs});
  }
  node_.send("", std::move(m));
}

void PresenceRelay::privateMessage(const std::string& sender, const std::string& target, const std::string& text) {
  node_.send("", {{"t", "pm"}, {"sender", sender}, {"target", target}, {"text", text}});
}

// Returns one entry per user and node, so a user connected to two other nodes appears twice.
// Nothing is returned for users without an entry, or when Redis is unavailable.
std::vector<RemotePresence> PresenceRelay::lookup(const std::vector<std::string>& users) {
  std::vector<RemotePresence> out;
  if (users.empty() || !node_.available()) return out;
  std::vector<RedisArgs> reads;
  for (const auto& u : users) reads.push_back({"HGETALL", presenceKey(u)});
  try {
    auto replies = node_.redis().pipeline(reads);
    for (std::size_t i = 0; i < users.size(); ++i) {
      const auto& fields = replies[i].elements;
      for (std::size_t j = 0; j + 1 < fields.size(); j += 2) {
        const std::string& node = fields[j].str();
        // The lease check matters because a crashed node leaves its fields behind until the hash
        // expires.
        if (node == node_.id() || !node_.isAlive(node)) continue;
        // Parsing without exceptions turns malformed text into a value that is no object, which
        // the next check skips.
        auto kept = ClusterNode::Json::parse(fields[j + 1].str(), nullptr, false);
        if (!kept.is_object() || !kept.contains("status") || !kept["status"].is_number_integer()) continue;
        out.push_back(RemotePresence{node, users[i], kept["status"].get<int>(), kept.value("hasMessage", false),
                                     kept.value("message", std::string())});
      }
    }
  } catch (const RedisError& e) {
    node_.redisFailed(e.what());
  }
  return out;
}

}  // namespace td
