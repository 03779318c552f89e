// ChatService: presence and private messages as the game calls them. One client per connection: connect()
// on a client that is connected or was disconnected starts a new connection (a new client), leaving the old
// one, so the session manager's "reconnect with a new client" is one call.
//
// Events go to the one listener set with setListener, on the App thread between frames. The in-process
// binding delivers them through the App's queue; service() (called every frame by the session manager) is
// where a network binding does its work.
//
// Methods are virtual with inert defaults so that a test double overrides only what it needs.
// Binding: InProcessChatService (the server/ chat hub in this process).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "contract/chat_types.h"
#include "contract/room_types.h"

namespace td {

class ChatServiceListener {
 public:
  virtual ~ChatServiceListener() = default;
  virtual void onConnected() {}
  virtual void onDisconnected() {}
  virtual void onChatStateChange(ChatState /*state*/) {}
  virtual void onSubscribed(const std::vector<std::string>& /*channels*/, const std::vector<bool>& /*results*/) {}
  virtual void onUnsubscribed(const std::vector<std::string>& /*channels*/) {}
  // status: ChatUserStatus as a number (0 offline ... 6 playing).
  virtual void onStatusUpdate(const std::string& /*user*/, int /*status*/, bool /*gotMessage*/,
                              const std::string& /*message*/) {}
  // sender: the authenticated user id of the sender (the local player for its own copies).
  virtual void onPrivateMessage(const std::string& /*sender*/, const std::string& /*message*/,
                                const std::string& /*channelName*/) {}
};

class ChatService {
 public:
  virtual ~ChatService() = default;

  void setListener(ChatServiceListener* listener) { listener_ = listener; }
  ChatServiceListener* listener() const { return listener_; }

  // Custom authentication: user id = backend player id, parameters "username" and "Token".
  virtual bool connect(const std::string& appId, const std::string& appVersion, const AuthValues& auth);
  virtual void service() {}
  virtual void disconnect() {}
  virtual ChatState state() const { return ChatState::Disconnected; }
  bool canChat() const { return state() == ChatState::Connected; }

  virtual bool subscribe(const std::vector<std::string>& channels);
  virtual bool unsubscribe(const std::vector<std::string>& channels);
  virtual bool setOnlineStatus(int status, const std::optional<std::string>& message = std::nullopt);
  // Register / unregister users whose status updates this client receives.
  virtual bool addFriends(const std::vector<std::string>& userIds);
  virtual bool removeFriends(const std::vector<std::string>& userIds);
  virtual bool sendPrivateMessage(const std::string& targetUserId, const std::string& message);

 private:
  ChatServiceListener* listener_ = nullptr;
};

}  // namespace td
