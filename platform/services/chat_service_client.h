// ChatServiceClient: the ChatService of a device over any ChatHubLink (contract/chat_hub_link.h): the chat
// hub in this process (InProcessChatService, through a SimulatedLink with optional latency and jitter) or
// tumbledash-server over the network. Events go to the listener on the App that called connect(), between
// frames; service() has nothing to do. connect() on a client that is connected
// leaves that connection and opens a new one; messages of the old connection that are still on their way
// are dropped.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "contract/chat_hub_link.h"
#include "contract/chat_hub_listener.h"
#include "contract/room_hub_link.h"
#include "platform/services/chat_service.h"
#include "platform/services/simulated_link.h"

namespace td {

class App;

class ChatServiceClient : public ChatService {
 public:
  // Makes the client's link, which answers through `listener` and reports refused verbs to `onRefused`.
  using LinkFactory = std::function<std::unique_ptr<ChatHubLink>(ChatHubListener& listener, RefusalHandler onRefused)>;

  // `owner` is kept until the link has gone (what the link's hub lives in).
  ChatServiceClient(LinkFactory makeLink, LinkSimulation link, std::shared_ptr<void> owner = {});
  ~ChatServiceClient() override;
  ChatServiceClient(const ChatServiceClient&) = delete;
  ChatServiceClient& operator=(const ChatServiceClient&) = delete;

  bool connect(const std::string& appId, const std::string& appVersion, const AuthValues& auth) override;
  void disconnect() override;
  ChatState state() const override { return state_; }
  bool subscribe(const std::vector<std::string>& channels) override;
  bool unsubscribe(const std::vector<std::string>& channels) override;
  bool setOnlineStatus(int status, const std::optional<std::string>& message = std::nullopt) override;
  bool addFriends(const std::vector<std::string>& userIds) override;
  bool removeFriends(const std::vector<std::string>& userIds) override;
  bool sendPrivateMessage(const std::string& targetUserId, const std::string& message) override;

  // The transport goes away now.
  void simulateConnectionLoss();

 private:
  class HubListener;
  friend class HubListener;

  bool connected() const { return state_ == ChatState::Connected; }
  void send(std::function<void()> work);
  void deliver(std::function<void(ChatServiceListener&)> event, std::function<void()> apply = {});
  void logRefusal(const char* verb, const ServiceError& error);

  SimulatedLink link_;
  std::shared_ptr<void> owner_;
  std::unique_ptr<HubListener> listener_;
  std::unique_ptr<ChatHubLink> hubLink_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  App* app_ = nullptr;
  std::atomic<uint64_t> epoch_{0};
  bool connected_ = false;  // a connection was asked for and has not been reported gone
  ChatState state_ = ChatState::Disconnected;
};

}  // namespace td
