// InProcessChatService: the ChatService binding that talks to the chat hub of HostedServices in this
// process, through a SimulatedLink (optional latency and jitter). Events go to the listener on the App that
// called connect(), between frames; service() has nothing to do. connect() on a client that is connected
// leaves that connection and opens a new one; messages of the old connection that are still on their way
// are dropped.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/services/chat_service.h"
#include "platform/services/simulated_link.h"
#include "server/hosted_services.h"

namespace td {

class App;

class InProcessChatService final : public ChatService {
 public:
  explicit InProcessChatService(std::shared_ptr<HostedServices> services, LinkSimulation link = {});
  ~InProcessChatService() override;
  InProcessChatService(const InProcessChatService&) = delete;
  InProcessChatService& operator=(const InProcessChatService&) = delete;

  bool connect(const std::string& appId, const std::string& appVersion, const AuthValues& auth) override;
  void disconnect() override;
  ChatState state() const override { return state_; }
  bool subscribe(const std::vector<std::string>& channels) override;
  bool unsubscribe(const std::vector<std::string>& channels) override;
  bool setOnlineStatus(int status, const std::optional<std::string>& message = std::nullopt) override;
  bool addFriends(const std::vector<std::string>& userIds) override;
  bool removeFriends(const std::vector<std::string>& userIds) override;
  bool sendPrivateMessage(const std::string& targetUserId, const std::string& message) override;

  // Tests: the transport goes away now.
  void simulateConnectionLoss();

 private:
  class HubListener;
  friend class HubListener;

  bool connected() const { return state_ == ChatState::Connected; }
  void send(std::function<void()> work);
  void deliver(std::function<void(ChatServiceListener&)> event, std::function<void()> apply = {});
  void logRefusal(const char* operation, const Result<>& result);

  std::shared_ptr<HostedServices> services_;
  SimulatedLink link_;
  std::unique_ptr<HubListener> listener_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  App* app_ = nullptr;
  std::atomic<uint64_t> epoch_{0};
  ChatConnectionId connection_ = 0;
  ChatState state_ = ChatState::Disconnected;
};

}  // namespace td
