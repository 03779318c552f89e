// The chat hub: presence and private messages between signed-in players.
// Transport-free like the room hub: a front calls the verbs for one connection and the hub answers through
// that connection's ChatHubListener.
//
//  - connecting takes the same custom authentication as the room hub (a backend-issued token for exactly
//    that user id); a wrong or missing token is refused;
//  - presence: a user's status goes to every connection that registered that user with addFriends, at once
//    on registration when the user is visible and on every change after; a user whose last connection goes
//    away turns offline for its watchers; an invisible user is reported offline;
//  - private messages carry the sender's authenticated user id, never a name the client claims; the sender's
//    own connections receive a copy (as from any private channel); a message to a user who is not connected
//    is dropped;
//  - names, lists and messages are bounded (ChatHubSettings).
// A user may be connected several times (two devices): presence follows the most recent status and turns
// offline only when the last connection leaves. Thread-safe; listeners are called with the lock held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/access_token_verifier.h"
#include "server/chat_relay.h"
#include "contract/chat_hub_listener.h"
#include "contract/room_types.h"
#include "contract/service_result.h"

namespace td {

struct ChatHubSettings {
  std::size_t maxConnections = 50000;
  std::size_t maxUserIdBytes = 64;
  std::size_t maxAppIdBytes = 64;
  std::size_t maxChannelNameBytes = 64;
  std::size_t maxChannelsPerConnection = 32;
  std::size_t maxFriendsPerConnection = 1024;
  std::size_t maxMessageBytes = 2048;
  std::size_t maxStatusMessageBytes = 256;
};

using ChatConnectionId = uint64_t;  // 0 is never a valid connection

class ChatHub {
 public:
  explicit ChatHub(AccessTokenVerifier& verifier, ChatHubSettings settings = {});
  ~ChatHub();
  ChatHub(const ChatHub&) = delete;
  ChatHub& operator=(const ChatHub&) = delete;

  // Success: onChatStateChange(Connected), onConnected, and the new id. Refused: onChatStateChange
  // (Disconnected), onDisconnected(AuthenticationFailed), and 0. `listener` must outlive the connection.
  ChatConnectionId connect(ChatHubListener& listener, std::string_view appId, std::string_view appVersion,
                           const AuthValues& auth);

  Result<> subscribe(ChatConnectionId id, const std::vector<std::string>& channels);
  Result<> unsubscribe(ChatConnectionId id, const std::vector<std::string>& channels);
  // status is one of ChatUserStatus (0..6); `message`, when given, travels with the status.
  Result<> setOnlineStatus(ChatConnectionId id, int status, const std::optional<std::string>& message = {});
  Result<> addFriends(ChatConnectionId id, const std::vector<std::string>& userIds);
  Result<> removeFriends(ChatConnectionId id, const std::vector<std::string>& userIds);
  Result<> sendPrivateMessage(ChatConnectionId id, std::string_view targetUserId, std::string_view message);

  // Ends the connection for any cause; unknown ids are ignored.
  void disconnect(ChatConnectionId id, DisconnectCause cause);

  // The name of the private channel between two users (the same from both sides).
  static std::string privateChannelName(std::string_view a, std::string_view b);

  std::size_t connectionCount() const;

  // --- Several nodes (server/chat_relay.h) ---
  // Set before the first connection; null: this hub alone. The relay must outlive the connections.
  void setRelay(ChatRelay* relay) { relay_ = relay; }
  // What another node reports: a user's presence there (Offline: no connection there any more), a private
  // message sent there, or that node gone (its users turn offline here unless connected elsewhere).
  void remotePresence(const RemotePresence& presence);
  void remotePrivateMessage(const std::string& sender, const std::string& target, const std::string& text);
  void remoteNodeLost(const std::string& node);

 private:
  struct Connection {
    ChatHubListener* listener = nullptr;
    std::string userId;
    std::set<std::string> channels;
    std::set<std::string> friends;  // users whose status this connection watches
  };
  struct Presence {
    int status = static_cast<int>(ChatUserStatus::Offline);  // as published by the user
    bool hasMessage = false;
    std::string message;
    std::set<ChatConnectionId> connections;
  };

  int visibleStatus(const std::string& userId) const;
  // The status and its message as watchers here see them: this node's own presence of the user first, else
  // another node's.
  int visibleStatus(const std::string& userId, bool* hasMessage, std::string* message) const;
  void notifyWatchers(const std::string& userId);
  // A change of the user's presence on this node: the watchers here, and the other nodes.
  void presenceChangedHere(const std::string& userId);
  std::optional<ServiceError> checkUserIds(const std::vector<std::string>& ids) const;

  AccessTokenVerifier& verifier_;
  ChatHubSettings settings_;
  mutable std::mutex mutex_;
  ChatConnectionId nextId_ = 1;
  std::unordered_map<ChatConnectionId, Connection> connections_;
  std::unordered_map<std::string, Presence> presence_;                    // connected users
  std::unordered_map<std::string, std::set<ChatConnectionId>> watchers_;  // watched user -> connections
  ChatRelay* relay_ = nullptr;
  // Users online on other nodes: user -> node -> what that node reported.
  std::unordered_map<std::string, std::map<std::string, RemotePresence>> remote_;
};

}  // namespace td
