// What the chat hub says to one connected client, declared once in TD_CHAT_HUB_EVENTS: each row is a method
// of ChatHubListener and the network protocol's chat event of the same name. As with the room hub, the hub
// calls the listener with its lock held and in the order of its state changes: a listener only queues what
// it receives and never calls back into the hub. Method names follow the chat service's callbacks.
//
// onStatusUpdate's status is what the watcher may see (an invisible user is reported offline);
// onPrivateMessage's sender is the authenticated user id of the connection that sent it.
#pragma once

#include <string>
#include <vector>

#include "contract/chat_types.h"
#include "contract/room_types.h"

namespace td {

// X(name, (parameters), (arguments))
#define TD_CHAT_HUB_EVENTS(X)                                                                                   \
  X(onChatStateChange, (ChatState state), (state))                                                              \
  X(onConnected, (), ())                                                                                        \
  X(onDisconnected, (DisconnectCause cause), (cause))                                                           \
  X(onSubscribed, (const std::vector<std::string>& channels, const std::vector<bool>& results), (channels, results)) \
  X(onUnsubscribed, (const std::vector<std::string>& channels), (channels))                                     \
  X(onStatusUpdate, (const std::string& user, int status, bool gotMessage, const std::string& message),         \
    (user, status, gotMessage, message))                                                                        \
  X(onPrivateMessage, (const std::string& sender, const std::string& message, const std::string& channelName),  \
    (sender, message, channelName))

class ChatHubListener {
 public:
  virtual ~ChatHubListener() = default;
#define TD_CHAT_HUB_LISTENER_METHOD(name, params, args) virtual void name params = 0;
  TD_CHAT_HUB_EVENTS(TD_CHAT_HUB_LISTENER_METHOD)
#undef TD_CHAT_HUB_LISTENER_METHOD
};

}  // namespace td
