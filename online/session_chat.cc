// SessionManager: the chat connection of the session — connect with the realtime token, subscribe to the
// invitations channel, publish the online status, keep the friends' presence in GameManager, and reconnect
// when the connection drops.
#include <algorithm>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/static_strings.h"
#include "online/session_manager.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "contract/chat_types.h"

namespace td {

void SessionManager::connectToChat() {
  ChatService* chat = app().get<ChatService>();
  if (!chat) return app().log().error("SessionManager: no chat service on this device");
  CancelInvoke("connectToChat");
  chatClient = chat;
  GameManager::Instance().chatClient = chat;
  chatOnline_ = false;
  chat->setListener(this);
  AuthValues auth;
  auth.userId = myPlayerId;
  auth.parameters = {{"username", myPlayerId}, {"Token", authToken}};
  chat->connect(StaticStrings::ChatServiceAppId(), kGameVersion, auth);
}

void SessionManager::onConnected() {
  app().log().info("Connected to CHAT");
  if (chatClient) chatClient->subscribe({kInvitationsChannel});
}

void SessionManager::onSubscribed(const std::vector<std::string>&, const std::vector<bool>&) {
  app().log().info("Subscribed to CHAT - set online status!");
  if (chatClient) chatClient->setOnlineStatus(static_cast<int>(ChatUserStatus::Online));
  chatOnline_ = true;
  chatFailuresInARow_ = 0;
}

void SessionManager::onDisconnected() {
  app().log().info("Chat disconnected - Reconnect");
  // A connection that was online comes back at once. One that drops again before it got online (the
  // service refuses it) is retried after a growing delay instead of once per frame.
  if (chatOnline_ || chatFailuresInARow_ == 0) {
    chatFailuresInARow_ = 1;
    connectToChat();
    return;
  }
  float delay = kChatRetryFirst;
  for (int i = 1; i < chatFailuresInARow_ && delay < kChatRetryMax; ++i) delay *= 2;
  delay = std::min(delay, kChatRetryMax);
  ++chatFailuresInARow_;
  app().log().error(fmt::format("Chat connection refused again; retry in {:g} s", delay));
  Invoke("connectToChat", delay, [this] { connectToChat(); });
}

void SessionManager::onStatusUpdate(const std::string& user, int status, bool, const std::string&) {
  app().log().info("STATUS UPDATE CHAT!");
  app().log().info("Status change for: " + user + " to: " + std::to_string(status));
  auto& statuses = GameManager::Instance().friendsStatuses;
  auto entry = std::find_if(statuses.begin(), statuses.end(),
                            [&](const std::vector<std::string>& pair) { return !pair.empty() && pair[0] == user; });
  if (entry != statuses.end()) {
    entry->resize(2);
    (*entry)[1] = std::to_string(status);
  } else {
    statuses.push_back({user, std::to_string(status)});
  }
  friendStatusUpdated.Invoke(status, user);
}

}  // namespace td
