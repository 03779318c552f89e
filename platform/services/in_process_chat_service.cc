#include "platform/services/in_process_chat_service.h"

#include "platform/engine/app.h"

namespace td {

// Queues each message of the chat hub to the App; there it updates the state and reaches the listener.
class InProcessChatService::HubListener final : public ChatHubListener {
 public:
  explicit HubListener(InProcessChatService& owner) : o_(owner) {}

  void onChatStateChange(ChatState state) override {
    o_.deliver([state](ChatServiceListener& l) { l.onChatStateChange(state); }, [&o = o_, state] { o.state_ = state; });
  }
  void onConnected() override {
    o_.deliver([](ChatServiceListener& l) { l.onConnected(); });
  }
  void onDisconnected(DisconnectCause) override {
    o_.deliver([](ChatServiceListener& l) { l.onDisconnected(); },
               [&o = o_] {
                 o.state_ = ChatState::Disconnected;
                 o.connection_ = 0;
               });
  }
  void onSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override {
    o_.deliver([channels, results](ChatServiceListener& l) { l.onSubscribed(channels, results); });
  }
  void onUnsubscribed(const std::vector<std::string>& channels) override {
    o_.deliver([channels](ChatServiceListener& l) { l.onUnsubscribed(channels); });
  }
  void onStatusUpdate(const std::string& user, int status, bool gotMessage, const std::string& message) override {
    o_.deliver([=](ChatServiceListener& l) { l.onStatusUpdate(user, status, gotMessage, message); });
  }
  void onPrivateMessage(const std::string& sender, const std::string& message, const std::string& channel) override {
    o_.deliver([=](ChatServiceListener& l) { l.onPrivateMessage(sender, message, channel); });
  }

 private:
  InProcessChatService& o_;
};

InProcessChatService::InProcessChatService(std::shared_ptr<HostedServices> services, LinkSimulation link)
    : services_(std::move(services)), link_(link, 3), listener_(std::make_unique<HubListener>(*this)) {}

InProcessChatService::~InProcessChatService() {
  if (connection_) services_->chatHub().disconnect(connection_, DisconnectCause::ClientDisconnect);
}

void InProcessChatService::send(std::function<void()> work) {
  std::weak_ptr<char> alive = alive_;
  link_.toService(*app_, [alive, work = std::move(work)] {
    if (!alive.expired()) work();
  });
}

void InProcessChatService::deliver(std::function<void(ChatServiceListener&)> event, std::function<void()> apply) {
  std::weak_ptr<char> alive = alive_;
  const uint64_t epoch = epoch_.load();
  link_.toClient(*app_, [this, alive, epoch, event = std::move(event), apply = std::move(apply)] {
    if (alive.expired() || epoch != epoch_.load()) return;
    if (apply) apply();
    if (ChatServiceListener* l = listener()) event(*l);
  });
}

void InProcessChatService::logRefusal(const char* operation, const Result<>& result) {
  if (!result.ok() && app_)
    app_->log().error(std::string("ChatService: ") + operation + " refused: " + result.error().message);
}

bool InProcessChatService::connect(const std::string& appId, const std::string& appVersion, const AuthValues& auth) {
  App* app = App::currentOrNull();
  if (!app) return false;
  app_ = app;
  state_ = ChatState::Connecting;
  send([this, appId, appVersion, auth] {
    // A new client: the old connection goes first, and what it still had on the way is dropped.
    if (connection_) services_->chatHub().disconnect(connection_, DisconnectCause::ClientDisconnect);
    epoch_.fetch_add(1);
    connection_ = services_->chatHub().connect(*listener_, appId, appVersion, auth);
  });
  return true;
}

void InProcessChatService::disconnect() {
  if (!app_ || state_ == ChatState::Disconnected) return;
  send([this] {
    if (connection_) services_->chatHub().disconnect(connection_, DisconnectCause::ClientDisconnect);
  });
}

void InProcessChatService::simulateConnectionLoss() {
  if (connection_) services_->chatHub().disconnect(connection_, DisconnectCause::ConnectionLost);
}

bool InProcessChatService::subscribe(const std::vector<std::string>& channels) {
  if (!connected()) return false;
  send([this, channels] { logRefusal("subscribe", services_->chatHub().subscribe(connection_, channels)); });
  return true;
}

bool InProcessChatService::unsubscribe(const std::vector<std::string>& channels) {
  if (!connected()) return false;
  send([this, channels] { logRefusal("unsubscribe", services_->chatHub().unsubscribe(connection_, channels)); });
  return true;
}

bool InProcessChatService::setOnlineStatus(int status, const std::optional<std::string>& message) {
  if (!connected()) return false;
  send([this, status, message] {
    logRefusal("setOnlineStatus", services_->chatHub().setOnlineStatus(connection_, status, message));
  });
  return true;
}

bool InProcessChatService::addFriends(const std::vector<std::string>& userIds) {
  if (!connected()) return false;
  send([this, userIds] { logRefusal("addFriends", services_->chatHub().addFriends(connection_, userIds)); });
  return true;
}

bool InProcessChatService::removeFriends(const std::vector<std::string>& userIds) {
  if (!connected()) return false;
  send([this, userIds] { logRefusal("removeFriends", services_->chatHub().removeFriends(connection_, userIds)); });
  return true;
}

bool InProcessChatService::sendPrivateMessage(const std::string& targetUserId, const std::string& message) {
  if (!connected()) return false;
  send([this, targetUserId, message] {
    logRefusal("sendPrivateMessage", services_->chatHub().sendPrivateMessage(connection_, targetUserId, message));
  });
  return true;
}

}  // namespace td
