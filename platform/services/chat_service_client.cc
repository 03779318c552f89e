/*
 * Carries chat verbs from the game to a hub link and hub events back to the listener, both through
 * the simulated link. A verb checks the local state and send() queues its work; an event enters at
 * HubListener, and deliver() queues it with an optional state change. connect() must come first,
 * because it sets the App that both directions post to. The epoch counter sorts out events of an
 * earlier connection, and alive_ guards queued work that outlives the client.
 */
#include "platform/services/chat_service_client.h"

#include "platform/engine/app.h"

namespace td {

// Queues each message of the chat hub to the App; there it updates the state and reaches the listener.
class ChatServiceClient::HubListener final : public ChatHubListener {
 public:
  explicit HubListener(ChatServiceClient& owner) : o_(owner) {}

  void onChatStateChange(ChatState state) override {
    o_.deliver([state](ChatServiceListener& l) { l.onChatStateChange(state); }, [&o = o_, state] { o.state_ = state; });
  }
  void onConnected() override {
    o_.deliver([](ChatServiceListener& l) { l.onConnected(); });
  }
  void onDisconnected(DisconnectCause) override {
    o_.deliver([](ChatServiceListener& l) { l.onDisconnected(); },
               [&o = o_] {
                 // Both fields change when the report arrives, not in disconnect(), so the client
                 // still counts as connected until then.
                 o.state_ = ChatState::Disconnected;
                 o.connected_ = false;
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
  ChatServiceClient& o_;
};

ChatServiceClient::ChatServiceClient(LinkFactory makeLink, LinkSimulation link, std::shared_ptr<void> owner)
    : link_(link, 3), owner_(std::move(owner)), listener_(std::make_unique<HubListener>(*this)) {
  // The link keeps using *listener_, so the listener has to exist before the link is made and go
  // after it.
  hubLink_ = makeLink(*listener_, [this](const char* verb, const ServiceError& error) { logRefusal(verb, error); });
}

ChatServiceClient::~ChatServiceClient() {
  hubLink_.reset();  // after this nothing calls listener_ again
}

void ChatServiceClient::send(std::function<void()> work) {
  std::weak_ptr<char> alive = alive_;
  // The weak pointer is tested before work() runs, since the work uses the client through a plain
  // this.
  link_.toService(*app_, [alive, work = std::move(work)] {
    if (!alive.expired()) work();
  });
}

void ChatServiceClient::deliver(std::function<void(ChatServiceListener&)> event, std::function<void()> apply) {
  std::weak_ptr<char> alive = alive_;
  // The epoch is read when the hub reports, not when the App delivers. An event taken at epoch 1
  // that arrives after a second connect has raised the counter to 2 is dropped.
  const uint64_t epoch = epoch_.load();
  link_.toClient(*app_, [this, alive, epoch, event = std::move(event), apply = std::move(apply)] {
    if (alive.expired() || epoch != epoch_.load()) return;
    // The state changes first, so a listener that asks state() inside its callback sees the new
    // value.
    if (apply) apply();
    if (ChatServiceListener* l = listener()) event(*l);
  });
}

void ChatServiceClient::logRefusal(const char* verb, const ServiceError& error) {
  if (app_) app_->log().error(std::string("ChatService: ") + verb + " refused: " + error.message);
}

bool ChatServiceClient::connect(const std::string& appId, const std::string& appVersion, const AuthValues& auth) {
  App* app = App::currentOrNull();
  if (!app) return false;
  app_ = app;
  // Set at once rather than with the queued work, so the verbs below are refused until the hub
  // reports Connected.
  state_ = ChatState::Connecting;
  send([this, appId, appVersion, auth] {
    // A new client: the link ends the old connection first, and what it still had on the way is dropped.
    epoch_.fetch_add(1);
    connected_ = true;
    // The epoch is raised before this call so that events the new connection causes here already
    // carry the new number.
    hubLink_->connect(appId, appVersion, auth);
  });
  return true;
}

void ChatServiceClient::disconnect() {
  if (!app_ || state_ == ChatState::Disconnected) return;
  send([this] { hubLink_->disconnect(DisconnectCause::ClientDisconnect); });
}

void ChatServiceClient::simulateConnectionLoss() {
  // Goes straight to the link without send(), so no simulated delay applies.
  if (connected_) hubLink_->disconnect(DisconnectCause::ConnectionLost);
}

// As with the other verbs below, true means only that the request was queued; a later refusal by
// the hub shows up in the log, not in the return value.
bool ChatServiceClient::subscribe(const std::vector<std::string>& channels) {
  if (!connected()) return false;
  send([this, channels] { hubLink_->subscribe(channels); });
  return true;
}

bool ChatServiceClient::unsubscribe(const std::vector<std::string>& channels) {
  if (!connected()) return false;
  send([this, channels] { hubLink_->unsubscribe(channels); });
  return true;
}

bool ChatServiceClient::setOnlineStatus(int status, const std::optional<std::string>& message) {
  if (!connected()) return false;
  send([this, status, message] {
    hubLink_->setOnlineStatus(status, message);
  });
  return true;
}

bool ChatServiceClient::addFriends(const std::vector<std::string>& userIds) {
  if (!connected()) return false;
  send([this, userIds] { hubLink_->addFriends(userIds); });
  return true;
}

bool ChatServiceClient::removeFriends(const std::vector<std::string>& userIds) {
  if (!connected()) return false;
  send([this, userIds] { hubLink_->removeFriends(userIds); });
  return true;
}

bool ChatServiceClient::sendPrivateMessage(const std::string& targetUserId, const std::string& message) {
  if (!connected()) return false;
  send([this, targetUserId, message] {
    hubLink_->sendPrivateMessage(targetUserId, message);
  });
  return true;
}

}  // namespace td
