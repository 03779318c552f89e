/*
 * Puts the backend, room and chat bindings of one App on a single shared server connection. Hub
 * verbs become named wire messages through macro-generated overrides, while backend calls are
 * handed to the connection whole. A link registers its listener with the connection on its connect
 * verb and takes it off again in its destructor.
 */
#include "platform/services/network_services.h"

#include "platform/engine/app.h"
#include "platform/services/chat_service_client.h"
#include "platform/services/room_service_client.h"

namespace td {

namespace {

// Refusals arrive on the socket's thread; the client logs them on its App.
RefusalHandler onApp(App* app, RefusalHandler handler) {
  return [app, handler = std::move(handler)](const char* verb, const ServiceError& error) {
    // The verb is copied into a string because the handler runs later, when the caller's pointer
    // may no longer be valid. Without an App the refusal is dropped.
    if (app) app->post([handler, verb = std::string(verb), error] { handler(verb.c_str(), error); });
  };
}

class WireRoomLink final : public RoomHubLink {
 public:
  WireRoomLink(std::shared_ptr<ServerConnection> connection, RoomHubListener& listener, RefusalHandler onRefused)
      : connection_(std::move(connection)), listener_(listener), onRefused_(std::move(onRefused)) {}
  // The connection is shared and can outlive this link, so it must not keep a pointer to the
  // listener.
  ~WireRoomLink() override { connection_->attachRoom(nullptr, {}); }

  // Each verb is one "room" message with its arguments; connect also tells the connection who listens.
#define TD_WIRE_ROOM_VERB(name, params, args) \
  void name params override {                 \
    before(#name);                            \
    connection_->sendRoom(#name, argumentsToWire args); \
  }
  // The table supplies name, parameters and arguments, so a verb added there gets its override
  // here. For connect the body becomes before("connect") followed by sendRoom("connect", ...).
  TD_ROOM_HUB_VERBS(TD_WIRE_ROOM_VERB)
#undef TD_WIRE_ROOM_VERB
  std::vector<RoomListEntry> roomList() override { return connection_->roomList(); }

 private:
  void before(std::string_view verb) {
    if (verb != "connect") return;
    // Attached before the connect message is sent, so that an early reply finds its listener. The
    // App is looked up at this moment, not when the link is built.
    connection_->attachRoom(&listener_, onApp(App::currentOrNull(), onRefused_));
    connection_->setRoomConnected(true);
  }

  std::shared_ptr<ServerConnection> connection_;
  RoomHubListener& listener_;
  RefusalHandler onRefused_;
};

// Works as WireRoomLink does, with the chat verbs and the connection's separate chat listener.
class WireChatLink final : public ChatHubLink {
 public:
  WireChatLink(std::shared_ptr<ServerConnection> connection, ChatHubListener& listener, RefusalHandler onRefused)
      : connection_(std::move(connection)), listener_(listener), onRefused_(std::move(onRefused)) {}
  ~WireChatLink() override { connection_->attachChat(nullptr, {}); }

#define TD_WIRE_CHAT_VERB(name, params, args) \
  void name params override {                 \
    before(#name);                            \
    connection_->sendChat(#name, argumentsToWire args); \
  }
  TD_CHAT_HUB_VERBS(TD_WIRE_CHAT_VERB)
#undef TD_WIRE_CHAT_VERB

 private:
  void before(std::string_view verb) {
    if (verb != "connect") return;
    connection_->attachChat(&listener_, onApp(App::currentOrNull(), onRefused_));
    connection_->setChatConnected(true);
  }
  std::shared_ptr<ServerConnection> connection_;
  ChatHubListener& listener_;
  RefusalHandler onRefused_;
};

}  // namespace

NetworkBackendService::NetworkBackendService(std::shared_ptr<ServerConnection> connection)
    : connection_(std::move(connection)) {}

// The room and chat links share the connection, so it can live on after this binding, whose
// address invoke() gave it.
NetworkBackendService::~NetworkBackendService() { connection_->forget(this); }

void NetworkBackendService::invoke(std::shared_ptr<BackendCall> call) {
  App* app = App::currentOrNull();
  // The connection needs an App to work for, so the call fails here without reaching it.
  if (!app) return call->fail(ServiceError{ServiceErrorCode::InvalidRequest, "No App is running this request", ""});
  connection_->call(*app, this, std::move(call));
}

void NetworkBackendService::setSignInAgain(std::function<bool()> signIn) {
  connection_->setSignInAgain(App::currentOrNull(), std::move(signIn));
}

std::optional<std::string> installNetworkServices(App& app, const ServerConnectionSettings& settings) {
  if (auto refused = ServerConnection::check(settings)) return refused;
  // The binding and both link factories each hold a reference, and so does every link made, so the
  // connection lasts as long as its last user.
  auto connection = std::make_shared<ServerConnection>(settings);
  app.provide<BackendService>(std::make_shared<NetworkBackendService>(connection));
  auto room = std::make_shared<RoomServiceClient>(
      [connection](RoomHubListener& listener, RefusalHandler onRefused) {
        return std::make_unique<WireRoomLink>(connection, listener, std::move(onRefused));
      },
      LinkSimulation{});
  // A lost socket in a running match comes back to its seat within the client's grace (60 s of the App's
  // time); the new socket signs in again first with what the session gave (setSignInAgain).
  app.provide<RoomService>(room);
  app.provide<ChatService>(std::make_shared<ChatServiceClient>(
      [connection](ChatHubListener& listener, RefusalHandler onRefused) {
        return std::make_unique<WireChatLink>(connection, listener, std::move(onRefused));
      },
      LinkSimulation{}));
  // An empty optional means success; a value is the reason for the refusal.
  return std::nullopt;
}

}  // namespace td
