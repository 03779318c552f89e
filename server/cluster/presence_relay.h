// The chat hub's relay (server/chat_relay.h) over the cluster: presence and private messages between nodes.
//
// A user's presence on this node goes to every node as a "presence" message {user, status, hasMessage,
// message} and into td:presence:USER (hash node -> the same as JSON; a day's expiry bounds what a crashed
// node leaves), where a node that starts later finds it when a friend is registered. A private message goes
// to every node as "pm" {sender, target, text}: each delivers it to its own connections of both users.
// Entries of nodes whose lease is gone are ignored, and their users turn offline here when the node is lost.
// Thread-safe.
#pragma once

#include "server/chat_hub.h"
#include "server/chat_relay.h"
#include "server/cluster/cluster_node.h"

namespace td {

class PresenceRelay final : public ChatRelay {
 public:
  // Registers its bus topics and hooks: before node.start().
  PresenceRelay(ClusterNode& node, ChatHub& hub);

  void presenceChanged(const std::string& user, int status, bool hasMessage, const std::string& message) override;
  void privateMessage(const std::string& sender, const std::string& target, const std::string& text) override;
  std::vector<RemotePresence> lookup(const std::vector<std::string>& users) override;

 private:
  ClusterNode& node_;
  ChatHub& hub_;
};

}  // namespace td
