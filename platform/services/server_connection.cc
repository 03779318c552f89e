#include "platform/services/server_connection.h"

#include <chrono>


#include "contract/protocol.h"
#include "contract/wire_tables.h"
#include "platform/engine/app.h"
#include "platform/services/backend_call.h"

namespace td {

namespace {

WebSocketClientSettings socketSettings(const ServerConnectionSettings& settings) {
  WebSocketClientSettings s;
  s.url = settings.url;
  s.caFile = settings.caFile;
  s.allowInsecure = settings.allowInsecure;
  return s;
}

void logError(App* app, const std::string& line) {
  if (app) app->post([app, line] { app->log().error(line); });
}

}  // namespace

ServerConnection::ServerConnection(ServerConnectionSettings settings) : settings_(std::move(settings)) {}

ServerConnection::~ServerConnection() {
  std::unique_ptr<WebSocketClient> socket;
  std::vector<std::unique_ptr<WebSocketClient>> retired;
  {
    std::lock_guard lock(mutex_);
    ++generation_;  // nothing of the sockets reaches us any more
    socket = std::move(socket_);
    retired = std::move(retired_);
    pending_.clear();
    room_ = nullptr;
    chat_ = nullptr;
  }
  // Joined outside the lock: their last callbacks may still be waiting for it.
  socket.reset();
  retired.clear();
}

std::optional<std::string> ServerConnection::check(const ServerConnectionSettings& settings) {
  return WebSocketClient::checkSettings(socketSettings(settings));
}

void ServerConnection::open() {
  if (socket_) retired_.push_back(std::move(socket_));
  const uint64_t generation = ++generation_;
  WebSocketClientCallbacks callbacks;
  callbacks.onOpen = [] {};
  callbacks.onMessage = [this, generation](std::string text) {
    {
      std::lock_guard lock(mutex_);
      if (generation != generation_) return;
    }
    onText(text);
  };
  callbacks.onClose = [this, generation](const std::string& reason) { onClosed(generation, reason); };
  socket_ = std::make_unique<WebSocketClient>(socketSettings(settings_), std::move(callbacks));
  socket_->start();
  socket_->send(Json{{"type", protocol::kHello}, {"protocol", protocol::kVersion}, {"client", "tumbledash"}}.dump());
}

void ServerConnection::send(Json message) {
  if (!socket_) open();
  socket_->send(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void ServerConnection::call(App& app, const void* owner, std::shared_ptr<BackendCall> call) {
  Json message{{"type", protocol::kCall}, {"op", std::string(call->name())}, {"args", call->argumentsWire()}};
  std::lock_guard lock(mutex_);
  const int64_t id = nextCallId_++;
  message["id"] = id;
  pending_[id] = Pending{&app, owner, std::move(call)};
  send(std::move(message));
}

void ServerConnection::forget(const void* owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(pending_, [owner](const auto& p) { return p.second.owner == owner; });
}

void ServerConnection::attachRoom(RoomHubListener* listener, RefusalHandler onRefused) {
  std::lock_guard lock(mutex_);
  room_ = listener;
  roomRefused_ = std::move(onRefused);
}

void ServerConnection::attachChat(ChatHubListener* listener, RefusalHandler onRefused) {
  std::lock_guard lock(mutex_);
  chat_ = listener;
  chatRefused_ = std::move(onRefused);
}

void ServerConnection::sendRoom(const char* verb, Json args) {
  std::lock_guard lock(mutex_);
  send({{"type", protocol::kRoom}, {"verb", verb}, {"args", std::move(args)}});
}

void ServerConnection::sendChat(const char* verb, Json args) {
  std::lock_guard lock(mutex_);
  send({{"type", protocol::kChat}, {"verb", verb}, {"args", std::move(args)}});
}

void ServerConnection::setRoomConnected(bool connected) {
  std::lock_guard lock(mutex_);
  roomConnected_ = connected;
}

void ServerConnection::setChatConnected(bool connected) {
  std::lock_guard lock(mutex_);
  chatConnected_ = connected;
}

std::vector<RoomListEntry> ServerConnection::roomList() {
  std::unique_lock lock(mutex_);
  if (!socket_ || !roomConnected_) return roomList_;
  // The game reads the list at once (a private code typed in): ask, and wait a moment for the answer.
  const uint64_t asked = ++roomListAsked_;
  send({{"type", protocol::kRoom}, {"verb", protocol::kRoomListVerb}});
  roomListArrived_.wait_for(lock, std::chrono::seconds(2), [&] { return roomListAnswered_ >= asked || !socket_; });
  return roomList_;
}

void ServerConnection::onText(const std::string& text) {
  Json message = Json::parse(text, nullptr, false);
  std::lock_guard lock(mutex_);
  App* anyApp = pending_.empty() ? nullptr : pending_.begin()->second.app;
  if (!message.is_object()) return logError(anyApp, "ServerConnection: dropped a message that is not a JSON object");
  try {
    const std::string type = fieldOf<std::string>(message, "type");
    if (type == protocol::kAnswer) {
      auto it = pending_.find(fieldOf<int64_t>(message, "id"));
      if (it == pending_.end()) return;  // its binding went away
      Pending p = std::move(it->second);
      pending_.erase(it);
      if (message.contains("error")) {
        const auto error = fieldOf<ServiceError>(message, "error");
        p.app->post([call = p.call, error] { call->fail(error); });
      } else {
        auto value = message.contains("value") ? message["value"] : Json(nullptr);
        p.app->post([call = p.call, value = std::move(value)] { call->answerFromWire(value); });
      }
    } else if (type == protocol::kRoom) {
      deliverRoom(message);
    } else if (type == protocol::kChat) {
      deliverChat(message);
    } else if (type == protocol::kRoomList) {
      roomList_ = fieldOf<std::vector<RoomListEntry>>(message, "rooms");
      ++roomListAnswered_;  // answers come in the order the questions went
      roomListArrived_.notify_all();
    } else if (type == protocol::kRefused) {
      const auto service = fieldOf<std::string>(message, "service");
      const auto verb = fieldOf<std::string>(message, "verb");
      const auto error = fieldOf<ServiceError>(message, "error");
      const RefusalHandler& handler = service == "chat" ? chatRefused_ : roomRefused_;
      if (handler) handler(verb.c_str(), error);
    } else if (type == protocol::kError) {
      logError(anyApp, "ServerConnection: the server refused a message: " + fieldOf<std::string>(message, "message"));
    }
    // "welcome" and "shutdown" need nothing: a shutdown is followed by the hubs' disconnects and the close.
  } catch (const WireError& e) {
    logError(anyApp, std::string("ServerConnection: dropped a malformed message: ") + e.what());
  }
}

void ServerConnection::deliverRoom(const Json& message) {
  if (!room_) return;
  const std::string event = fieldOf<std::string>(message, "event");
  for (const auto& e : wire::kRoomEvents) {
    if (event != e.name) continue;
    if (event == "onDisconnected") roomConnected_ = false;
    return e.call(*room_, message.contains("args") ? message["args"] : Json::array());
  }
  throw WireError("unknown room event " + event);
}

void ServerConnection::deliverChat(const Json& message) {
  if (!chat_) return;
  const std::string event = fieldOf<std::string>(message, "event");
  for (const auto& e : wire::kChatEvents) {
    if (event != e.name) continue;
    if (event == "onDisconnected") chatConnected_ = false;
    return e.call(*chat_, message.contains("args") ? message["args"] : Json::array());
  }
  throw WireError("unknown chat event " + event);
}

void ServerConnection::onClosed(uint64_t generation, const std::string& reason) {
  std::lock_guard lock(mutex_);
  if (generation != generation_) return;
  // The next use opens a new socket; this one is joined later (not from its own thread).
  if (socket_) retired_.push_back(std::move(socket_));
  const ServiceError lost{ServiceErrorCode::Unreachable, "the connection to the server was lost", reason};
  for (auto& [id, p] : pending_) p.app->post([call = p.call, lost] { call->fail(lost); });
  pending_.clear();
  roomList_.clear();
  roomListArrived_.notify_all();
  if (roomConnected_ && room_) room_->onDisconnected(DisconnectCause::ConnectionLost);
  if (chatConnected_ && chat_) chat_->onDisconnected(DisconnectCause::ConnectionLost);
  roomConnected_ = chatConnected_ = false;
}

}  // namespace td
