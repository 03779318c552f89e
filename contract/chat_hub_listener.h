// What the chat hub says to one connected client. As with the room hub, the hub calls the listener with its
// lock held and in the order of its state changes: a listener only queues what it receives and never calls
// back into the hub. Method names follow the chat service's callbacks.
#pragma once

#include <string>
#include <vector>

#include "contract/chat_types.h"
#include "contract/room_types.h"

namespace td {

class ChatHubListener {
 public:
  virtual ~ChatHubListener() = default;

  virtual void onChatStateChange(ChatState state) = 0;
  virtual void onConnected() = 0;
  virtual void onDisconnected(DisconnectCause cause) = 0;
  virtual void onSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) = 0;
  virtual void onUnsubscribed(const std::vector<std::string>& channels) = 0;
  // `status` as the watcher may see it (an invisible user is reported offline).
  virtual void onStatusUpdate(const std::string& user, int status, bool gotMessage, const std::string& message) = 0;
  // `sender` is the authenticated user id of the connection that sent it.
  virtual void onPrivateMessage(const std::string& sender, const std::string& message,
                                const std::string& channelName) = 0;
};

}  // namespace td
