/*
 * Carries backend calls, room verbs and chat verbs as JSON messages over one WebSocket, posting
 * answers to the App that asked and passing events to the attached listeners. send opens a socket
 * at the first use and again after a loss. If a new socket is not signed in and a sign-in function
 * is set, messages wait in held_ until the login is answered, then go out or fail together. mutex_
 * guards the state shared by callers and socket callbacks, and generation_ tells the current
 * socket's callbacks from those of earlier ones.
 */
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

// Posted instead of logged in place, because callers may be on the socket's thread or hold mutex_.
// Without an App the line is dropped.
void logError(App* app, const std::string& line) {
  if (app) app->post([app, line] { app->log().error(line); });
}

void logInfo(App* app, const std::string& line) {
  if (app) app->post([app, line] { app->log().info(line); });
}

// A refusal that the same credentials would meet again at once.
bool credentialsRefused(ServiceErrorCode code) {
  return code == ServiceErrorCode::InvalidCredentials || code == ServiceErrorCode::NotAuthenticated ||
         code == ServiceErrorCode::NotFound;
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
    alive_.reset();  // sign-ins posted to the App do nothing any more
  }
  // Joined outside the lock: their last callbacks may still be waiting for it.
  socket.reset();
  retired.clear();
}

std::optional<std::string> ServerConnection::check(const ServerConnectionSettings& settings) {
  return WebSocketClient::checkSettings(socketSettings(settings));
}

// Runs with mutex_ held, from send. An earlier socket is put aside rather than destroyed, since
// destroying it joins a thread that may be waiting for this lock.
void ServerConnection::open() {
  if (socket_) retired_.push_back(std::move(socket_));
  const uint64_t generation = ++generation_;
  WebSocketClientCallbacks callbacks;
  callbacks.onOpen = [] {};
  callbacks.onMessage = [this, generation](std::string text) {
    {
      // The lock covers only this check and ends before onText, which takes mutex_ itself.
      std::lock_guard lock(mutex_);
      if (generation != generation_) return;
    }
    onText(text);
  };
  callbacks.onClose = [this, generation](const std::string& reason) { onClosed(generation, reason); };
  socket_ = std::make_unique<WebSocketClient>(socketSettings(settings_), std::move(callbacks));
  socketSignedIn_ = false;
  signingInAgain_ = false;
  held_.clear();
  socket_->start();
  // Sent here so that the hello is the first message on every socket, ahead of the one that caused
  // the opening.
  socket_->send(Json{{"type", protocol::kHello}, {"protocol", protocol::kVersion}, {"client", "tumbledash"}}.dump());
}

// The caller holds mutex_. callId matters only on the Backend channel, where it finds the pending
// call if a held message has to fail.
void ServerConnection::send(Json message, Use use, Channel channel, int64_t callId) {
  if (!socket_) open();
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw
  // instead.
  std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Only a message that needs a session starts the sign-in; a plain one just waits if it is under
  // way. This comes before the test below, so the message that started the sign-in is held as
  // well. With no sign-in function set, the message goes out at once and the server decides.
  if (use == Use::NeedsSession && !socketSignedIn_ && !signingInAgain_ && signInAgain_) startSignInAgain();
  // A login goes at once (the sign-in again is one); everything else waits behind the sign-in.
  if (signingInAgain_ && use != Use::OpensSession) return held_.push_back(Held{std::move(text), channel, callId});
  socket_->send(std::move(text));
}

void ServerConnection::setSignInAgain(App* app, std::function<bool()> signIn) {
  std::lock_guard lock(mutex_);
  // The App stays known when cleared: a sign-in under way still logs there.
  if (signIn && app) signInApp_ = app;
  // A function without an App is not kept, so whenever signInAgain_ is set, signInApp_ is set too;
  // startSignInAgain relies on that.
  signInAgain_ = signIn && app ? std::move(signIn) : nullptr;
}

void ServerConnection::startSignInAgain() {
  // Set before the sign-in is posted, so that messages sent meanwhile are held and do not start a
  // second one.
  signingInAgain_ = true;
  const uint64_t generation = generation_;
  std::weak_ptr<char> alive = alive_;
  logInfo(signInApp_, "ServerConnection: a new connection to the server; signing in again");
  // Posted because send holds mutex_ here, and a sign-in that goes through call needs it. The
  // function is copied, so clearing signInAgain_ meanwhile does not pull it away.
  signInApp_->post([this, alive, generation, signIn = signInAgain_] {
    if (alive.expired()) return;
    if (signIn()) return;  // its answer lets the held messages go, or fails them
    // False means that no login was sent and no answer will come, so the held messages have to be
    // failed here. The generation makes this do nothing if the socket has been replaced since.
    std::lock_guard lock(mutex_);
    signInAgainFailed(generation, "the session has nothing to sign in with");
  });
}

// The caller holds mutex_. Held backend calls fail one by one on their own App; room and chat
// verbs have no answer that could fail, so their listener hears once that the connection is lost.
void ServerConnection::signInAgainFailed(uint64_t generation, const std::string& why) {
  if (generation != generation_ || !signingInAgain_) return;
  logError(signInApp_, "ServerConnection: could not sign in again on the new connection: " + why);
  signingInAgain_ = false;
  const ServiceError refused{ServiceErrorCode::NotAuthenticated, "could not sign in again", why};
  bool room = false, chat = false;
  for (const Held& h : held_) {
    room = room || h.channel == Channel::Room;
    chat = chat || h.channel == Channel::Chat;
    auto it = pending_.find(h.callId);
    // A call may have been forgotten while it was held; its entry is gone then and nobody is
    // waiting for it.
    if (h.channel != Channel::Backend || it == pending_.end()) continue;
    it->second.app->post([call = it->second.call, refused] { call->fail(refused); });
    pending_.erase(it);
  }
  held_.clear();
  if (room && roomConnected_ && room_) {
    // Cleared before the callback, so that a later close of the socket does not report the same
    // loss again.
    roomConnected_ = false;
    room_->onDisconnected(DisconnectCause::ConnectionLost);
  }
  if (chat && chatConnected_ && chat_) {
    chatConnected_ = false;
    chat_->onDisconnected(DisconnectCause::ConnectionLost);
  }
}

void ServerConnection::signedIn(bool ok, const ServiceError* error) {
  if (ok) {
    socketSignedIn_ = true;
    // An ordinary login from the game ends here: it only marks the socket as signed in.
    if (!signingInAgain_) return;
    signingInAgain_ = false;
    logInfo(signInApp_, "ServerConnection: signed in again; " + std::to_string(held_.size()) + " waiting messages sent");
    // Sent in the order they were held and under the same lock, so no newer message can overtake
    // them.
    for (Held& h : held_) socket_->send(std::move(h.text));
    held_.clear();
    return;
  }
  if (!signingInAgain_) return;
  // The same credentials would be refused on every new socket: the session's own sign-in goes on from here.
  if (error && credentialsRefused(error->code)) {
    // Later messages then start no sign-in of their own until setSignInAgain provides a function
    // again. Other errors keep it, so the next message that needs a session tries once more.
    signInAgain_ = nullptr;
  }
  signInAgainFailed(generation_, error ? error->message : "refused");
}

void ServerConnection::call(App& app, const void* owner, std::shared_ptr<BackendCall> call) {
  Json message{{"type", protocol::kCall}, {"op", std::string(call->name())}, {"args", call->argumentsWire()}};
  std::lock_guard lock(mutex_);
  const int64_t id = nextCallId_++;
  message["id"] = id;
  const Use use = call->session() == SessionUse::Opens      ? Use::OpensSession
                  : call->session() == SessionUse::Required ? Use::NeedsSession
                                                            : Use::Plain;
  // Registered before sending and under the same lock, so the entry exists when the answer
  // arrives. It also comes after the reads of call above, since call is moved away here.
  pending_[id] = Pending{&app, owner, std::move(call)};
  send(std::move(message), use, Channel::Backend, id);
}

// An answer that arrives later finds no entry and is dropped. One already posted to the App still
// runs, because the posted closure holds the call itself.
void ServerConnection::forget(const void* owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(pending_, [owner](const auto& p) { return p.second.owner == owner; });
}

// A null listener detaches. Listeners are called with mutex_ held, so once this returns no
// callback is still running in the previous one.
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

namespace {
// Ending a hub connection needs no session (a socket that is not signed in has none to end).
bool needsSession(std::string_view verb) { return verb != "disconnect"; }
}  // namespace

// Verbs carry no id: what they cause comes back as events, and a refusal names the verb.
void ServerConnection::sendRoom(const char* verb, Json args) {
  std::lock_guard lock(mutex_);
  send({{"type", protocol::kRoom}, {"verb", verb}, {"args", std::move(args)}},
       needsSession(verb) ? Use::NeedsSession : Use::Plain, Channel::Room);
}

void ServerConnection::sendChat(const char* verb, Json args) {
  std::lock_guard lock(mutex_);
  send({{"type", protocol::kChat}, {"verb", verb}, {"args", std::move(args)}},
       needsSession(verb) ? Use::NeedsSession : Use::Plain, Channel::Chat);
}

// The flag decides whether a lost socket is reported to the room listener, and whether roomList
// asks the server at all.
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
  // Without a room connection there is nobody to ask, so the last list known is returned; it is
  // empty after a close.
  if (!socket_ || !roomConnected_) return roomList_;
  // The game reads the list at once (a private code typed in): ask, and wait a moment for the answer.
  const uint64_t asked = ++roomListAsked_;
  send({{"type", protocol::kRoom}, {"verb", protocol::kRoomListVerb}}, Use::NeedsSession, Channel::Room);
  // The wait releases mutex_, so onText can store the answer. With asked at 3, an answer that
  // raises the count to 2 belongs to an earlier question and the wait goes on. After two seconds,
  // or once the socket is gone, the caller gets the list as it stands.
  roomListArrived_.wait_for(lock, std::chrono::seconds(2), [&] { return roomListAnswered_ >= asked || !socket_; });
  return roomList_;
}

void ServerConnection::onText(const std::string& text) {
  // With exceptions off, text that does not parse gives a discarded value, which the is_object
  // test below turns away.
  Json message = Json::parse(text, nullptr, false);
  std::lock_guard lock(mutex_);
  // Used only for logging: the connection borrows the App of some pending call, and with none
  // pending nothing is logged.
  App* anyApp = pending_.empty() ? nullptr : pending_.begin()->second.app;
  if (!message.is_object()) return logError(anyApp, "ServerConnection: dropped a message that is not a JSON object");
  try {
    const std::string type = fieldOf<std::string>(message, "type");
    if (type == protocol::kAnswer) {
      auto it = pending_.find(fieldOf<int64_t>(message, "id"));
      if (it == pending_.end()) return;  // its binding went away
      // Taken out of pending_ before signedIn runs, because a failed sign-in erases other entries
      // there.
      Pending p = std::move(it->second);
      pending_.erase(it);
      const bool login = p.call->session() == SessionUse::Opens;
      if (message.contains("error")) {
        const auto error = fieldOf<ServiceError>(message, "error");
        if (login) signedIn(false, &error);
        p.app->post([call = p.call, error] { call->fail(error); });
      } else {
        // Before the post, so that held messages leave ahead of anything the login's own callback
        // sends.
        if (login) signedIn(true, nullptr);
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
      // Every service name other than chat falls to the room's handler.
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
  // With no listener attached the event is dropped without an error, even if its name is unknown.
  if (!room_) return;
  const std::string event = fieldOf<std::string>(message, "event");
  for (const auto& e : wire::kRoomEvents) {
    if (event != e.name) continue;
    // Cleared before the listener is called: the socket's close may follow, and onClosed must not
    // report the same end twice.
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
  // The held texts can go without a word, because held backend calls are also in pending_ and fail
  // with the rest below.
  held_.clear();
  // signInAgain_ is kept, so the next message that needs a session opens a socket and signs in
  // there.
  signingInAgain_ = socketSignedIn_ = false;
  const ServiceError lost{ServiceErrorCode::Unreachable, "the connection to the server was lost", reason};
  for (auto& [id, p] : pending_) p.app->post([call = p.call, lost] { call->fail(lost); });
  pending_.clear();
  roomList_.clear();
  // Wakes a waiting roomList, whose condition holds now that socket_ is null.
  roomListArrived_.notify_all();
  if (roomConnected_ && room_) room_->onDisconnected(DisconnectCause::ConnectionLost);
  if (chatConnected_ && chat_) chat_->onDisconnected(DisconnectCause::ConnectionLost);
  // Off until the bindings set them again, so a further close before that reports nothing.
  roomConnected_ = chatConnected_ = false;
}

}  // namespace td
