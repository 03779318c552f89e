// What a chat client says to the chat hub for its one connection, declared once in TD_CHAT_HUB_VERBS: each
// row is a method of ChatHubLink and the network protocol's chat verb of the same name. The hub answers
// through the client's ChatHubListener. Bindings as for the room hub: HubChatLink (server/, in-process and
// behind each socket) and WireChatLink (platform/services/, over the network). A refused verb goes to the
// link's refusal handler with the verb's name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "contract/room_types.h"

namespace td {

// X(name, (parameters), (arguments))
#define TD_CHAT_HUB_VERBS(X)                                                                                    \
  X(connect, (const std::string& appId, const std::string& appVersion, const AuthValues& auth),                 \
    (appId, appVersion, auth))                                                                                  \
  X(subscribe, (const std::vector<std::string>& channels), (channels))                                          \
  X(unsubscribe, (const std::vector<std::string>& channels), (channels))                                        \
  X(setOnlineStatus, (int status, const std::optional<std::string>& message), (status, message))                \
  X(addFriends, (const std::vector<std::string>& userIds), (userIds))                                           \
  X(removeFriends, (const std::vector<std::string>& userIds), (userIds))                                        \
  X(sendPrivateMessage, (const std::string& targetUserId, const std::string& message), (targetUserId, message)) \
  X(disconnect, (DisconnectCause cause), (cause))

class ChatHubLink {
 public:
  virtual ~ChatHubLink() = default;
#define TD_CHAT_HUB_LINK_METHOD(name, params, args) virtual void name params = 0;
  TD_CHAT_HUB_VERBS(TD_CHAT_HUB_LINK_METHOD)
#undef TD_CHAT_HUB_LINK_METHOD
};

}  // namespace td
