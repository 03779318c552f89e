// The chat hub's hook towards the other nodes of a cluster (server/cluster/presence_relay.*). Without one
// the hub's connections are all there is. With one, a user's presence as this node sees it and every private
// message sent here reach the other nodes, and what they report comes back through the hub's remote...()
// calls, so a friend connected to another node is seen online and receives the invitation.
#pragma once

#include <string>
#include <vector>

namespace td {

struct RemotePresence {
  std::string node;
  std::string user;
  int status = 0;  // as the user's watchers see it there (never Invisible)
  bool hasMessage = false;
  std::string message;
};

class ChatRelay {
 public:
  virtual ~ChatRelay() = default;
  // Called with the hub's lock held: must only queue.
  virtual void presenceChanged(const std::string& user, int status, bool hasMessage, const std::string& message) = 0;
  virtual void privateMessage(const std::string& sender, const std::string& target, const std::string& text) = 0;
  // What other live nodes hold for these users now (called without the hub's lock).
  virtual std::vector<RemotePresence> lookup(const std::vector<std::string>& users) = 0;
};

}  // namespace td
