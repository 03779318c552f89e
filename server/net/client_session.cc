/*
 * Turns one client's JSON messages into backend calls and hub verbs, and writes answers and hub
 * events back as JSON. Room and chat verbs run on the thread that delivers the message, under
 * linkMutex_; backend calls go through this session's own queue to the shared workers. A login
 * that succeeds there stores the ticket and player id that later calls and hub verbs depend on.
 * sessionMutex_ may be taken while linkMutex_ is held, so it must be released before linkMutex_ is
 * taken.
 */
#include "server/net/client_session.h"

#include <chrono>
#include <utility>

#include "contract/protocol.h"
#include "contract/wire_tables.h"
#include "server/backend_dispatch.h"
#include "server/net/backend_workers.h"
#include "server/net/server_metrics.h"

namespace td {

namespace {

// argsOf() returns a reference, so a message without "args" needs an empty array that outlives the
// call.
const Json kNoArguments = Json::array();

const Json& argsOf(const Json& message) {
  auto it = message.find("args");
  return it == message.end() ? kNoArguments : *it;
}

}  // namespace

// The room hub's messages to this client, each written as a "room" event of the same name.
class ClientSession::RoomEvents final : public RoomHubListener {
 public:
  explicit RoomEvents(ClientSession& s) : s_(s) {}
// Makes one override for each entry of the event table: #name gives the event text, and args, a
// list in parentheses, becomes the argument list of argumentsToWire. An event added to the table
// is therefore sent without a change here.
#define TD_WIRE_ROOM_EVENT(name, params, args) \
  void name params override { s_.write({{"type", protocol::kRoom}, {"event", #name}, {"args", argumentsToWire args}}); }
  TD_ROOM_HUB_EVENTS(TD_WIRE_ROOM_EVENT)
#undef TD_WIRE_ROOM_EVENT

 private:
  ClientSession& s_;
};

class ClientSession::ChatEvents final : public ChatHubListener {
 public:
  explicit ChatEvents(ClientSession& s) : s_(s) {}
#define TD_WIRE_CHAT_EVENT(name, params, args) \
  void name params override { s_.write({{"type", protocol::kChat}, {"event", #name}, {"args", argumentsToWire args}}); }
  TD_CHAT_HUB_EVENTS(TD_WIRE_CHAT_EVENT)
#undef TD_WIRE_CHAT_EVENT

 private:
  ClientSession& s_;
};

ClientSession::ClientSession(HostedServices& services, BackendWorkers& workers, ServerMetrics& metrics,
                             std::string peer, Output output)
    : services_(services),
      workers_(workers),
      metrics_(metrics),
      peer_(std::move(peer)),
      output_(std::move(output)),
      roomEvents_(std::make_unique<RoomEvents>(*this)),
      chatEvents_(std::make_unique<ChatEvents>(*this)) {
  // The outer lambda fixes the service name; the inner one is the callback that reports a refused
  // verb to the client.
  auto refused = [this](const char* service) {
    return [this, service](const char* verb, const ServiceError& e) {
      write({{"type", protocol::kRefused}, {"service", service}, {"verb", verb}, {"error", toWire(e)}});
    };
  };
  // The links are given the listeners by reference. Both listeners are declared before the links
  // in the class, so they are destroyed after them.
  room_ = services_.makeRoomLink(*roomEvents_, refused("room"));
  chat_ = std::make_unique<HubChatLink>(services_.chatHub(), *chatEvents_, refused("chat"));
}

// Defined here because the unique_ptr members need the complete RoomEvents and ChatEvents types to
// delete them.
ClientSession::~ClientSession() = default;

std::string ClientSession::playerId() const {
  std::lock_guard lock(sessionMutex_);
  return playerId_;
}

bool ClientSession::signedIn() const {
  std::lock_guard lock(sessionMutex_);
  return !session_.empty();
}

void ClientSession::write(const Json& message) {
  if (closed_.load()) return;
  metrics_.messagesOut.fetch_add(1, std::memory_order_relaxed);
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
  // throw out of dump().
  output_.send(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void ClientSession::error(const std::string& code, const std::string& message) {
  metrics_.errors.fetch_add(1, std::memory_order_relaxed);
  output_.log("session " + peer_ + ": refused a message (" + code + "): " + message);
  write({{"type", protocol::kError}, {"code", code}, {"message", message}});
}

void ClientSession::onText(const std::string& text) {
  metrics_.messagesIn.fetch_add(1, std::memory_order_relaxed);
  // With exceptions turned off, a parse failure comes back as a discarded value.
  Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded()) return error("bad_json", "the message is not JSON");
  if (!message.is_object()) return error("bad_message", "a message must be a JSON object");
  // A WireError from any handler ends here as a bad_message. handleCall() catches argument errors
  // itself, because their answer must carry the id of the call.
  try {
    handle(message);
  } catch (const WireError& e) {
    error("bad_message", e.what());
  }
}

void ClientSession::handle(const Json& message) {
  const std::string type = fieldOf<std::string>(message, "type");
  // Messages of a session arrive one at a time, so welcomed_ needs no lock.
  if (!welcomed_) {
    if (type != protocol::kHello) {
      error("hello_first", "the first message must be hello");
      return output_.close(1002, "hello first");
    }
    const int version = fieldOf<int>(message, "protocol");
    if (version != protocol::kVersion) {
      const std::string text = "this server speaks protocol " + std::to_string(protocol::kVersion) +
                               "; the client speaks " + std::to_string(version);
      error("unsupported_protocol", text);
      return output_.close(1002, "unsupported protocol version");
    }
    welcomed_ = true;
    output_.log("session " + peer_ + ": hello, protocol " + std::to_string(version));
    return write({{"type", protocol::kWelcome}, {"protocol", protocol::kVersion}, {"server", "tumbledash-server"}});
  }
  if (type == protocol::kCall) return handleCall(message);
  if (type == protocol::kRoom) return handleRoom(message);
  if (type == protocol::kChat) return handleChat(message);
  if (type == protocol::kHello) return error("bad_message", "hello was already said");
  error("unknown_type", "unknown message type " + type);
}

void ClientSession::handleCall(const Json& message) {
  // Read first, since every answer below repeats it so that the client can match it to its call.
  const int64_t id = fieldOf<int64_t>(message, "id");
  const std::string op = fieldOf<std::string>(message, "op");
  auto answerError = [&](const std::string& code, const ServiceError& e) {
    error(code, e.message + (e.details.empty() ? "" : ": " + e.details));
    write({{"type", protocol::kAnswer}, {"id", id}, {"error", toWire(e)}});
  };
  const BackendDispatchEntry* entry = findBackendOperation(op);
  if (!entry) return answerError("unknown_operation", {ServiceErrorCode::InvalidRequest, "unknown operation", op});
  std::any args;
  try {
    args = entry->decode(argsOf(message));
  } catch (const WireError& e) {
    return answerError("bad_arguments", {ServiceErrorCode::InvalidRequest, "wrong arguments for " + op, e.what()});
  }
  // Checked when the message arrives, not when the task runs: a client must wait for the answer to
  // its login before it sends a call that needs a session.
  if (needsSession(entry->session) && !signedIn())
    return answerError("not_signed_in", {ServiceErrorCode::NotAuthenticated, "sign in first", op});
  // The session owns queue_, which owns this task, so a shared pointer captured here would form a
  // cycle.
  std::weak_ptr<ClientSession> weak = weak_from_this();
  enqueue([this, weak, entry, id, args = std::move(args)] {
    auto self = weak.lock();
    if (!self || closed_.load()) return;
    std::string session;
    {
      // The ticket is read when the task runs, after the earlier tasks of this session. It is
      // copied so that a slow backend call does not hold the mutex that signedIn() needs.
      std::lock_guard lock(sessionMutex_);
      session = session_;
    }
    const auto start = std::chrono::steady_clock::now();
    Result<std::any> result = entry->run(services_.backend(), session, args);
    metrics_.recordBackendCall(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count()));
    if (!result.ok()) return write({{"type", protocol::kAnswer}, {"id", id}, {"error", toWire(result.error())}});
    if (entry->session == SessionUse::Opens) {
      if (auto* login = std::any_cast<LoginResult>(&result.value())) {
        {
          std::lock_guard lock(sessionMutex_);
          session_ = login->sessionTicket;  // this socket now acts for that account
          playerId_ = login->playerId;
        }
        // login points into result, so clearing the ticket here, once session_ has its copy, keeps
        // it out of the value encoded for the client below.
        login->sessionTicket.clear();
        output_.log("session " + peer_ + ": signed in as " + login->playerId);
      }
    } else if (entry->session == SessionUse::Ends) {
      std::string who;
      {
        std::lock_guard lock(sessionMutex_);
        if (session_ == session) {  // not replaced by a login in between
          session_.clear();
          who = std::exchange(playerId_, std::string());
        }
      }
      if (!who.empty()) {
        output_.log("session " + peer_ + ": signed out " + who);
        // The room and chat connections were made for the player who signed out: they end with the session
        // (a later disconnect verb finds no session and is not passed on).
        std::lock_guard links(linkMutex_);
        // closed() may have won the lock and already left the hubs with its own cause.
        if (!closed_.load()) {
          room_->disconnect(DisconnectCause::ClientDisconnect);
          chat_->disconnect(DisconnectCause::ClientDisconnect);
        }
      }
    }
    // Written after session_ has changed, so a client that reacts to a login's answer at once is
    // already signed in for its next message.
    write({{"type", protocol::kAnswer}, {"id", id}, {"value", entry->encode(result.value())}});
  });
}

void ClientSession::handleRoom(const Json& message) {
  const std::string verb = fieldOf<std::string>(message, "verb");
  if (verb == "disconnect" && !signedIn()) return;  // nothing to end yet
  if (!signedIn()) return error("not_signed_in", "sign in before using the room service");
  std::lock_guard links(linkMutex_);
  // closed() sets the flag under this same lock, so a verb either finishes before the disconnect
  // or is dropped; it cannot connect again afterwards.
  if (closed_.load()) return;
  if (verb == protocol::kRoomListVerb)
    return write({{"type", protocol::kRoomList}, {"rooms", toWire(room_->roomList())}});
  // Only the identity is checked here. A connect that passes goes on to the verb table, which is
  // handed the same arguments again.
  if (verb == "connect") {
    const auto [auth, version] = argumentsFromWire<AuthValues, std::string>(argsOf(message));
    if (auth.userId != playerId())
      return error("forbidden", "a room connection is made for the signed-in player only");
  }
  for (const auto& v : wire::kRoomVerbs)
    if (verb == v.name) return v.call(*room_, argsOf(message));
  error("unknown_verb", "unknown room verb " + verb);
}

void ClientSession::handleChat(const Json& message) {
  const std::string verb = fieldOf<std::string>(message, "verb");
  if (verb == "disconnect" && !signedIn()) return;  // nothing to end yet
  if (!signedIn()) return error("not_signed_in", "sign in before using the chat service");
  if (verb == "connect") {
    // The chat connect carries its AuthValues last, while the room connect carries them first.
    const auto [appId, version, auth] = argumentsFromWire<std::string, std::string, AuthValues>(argsOf(message));
    if (auth.userId != playerId())
      return error("forbidden", "a chat connection is made for the signed-in player only");
  }
  std::lock_guard links(linkMutex_);
  if (closed_.load()) return;
  for (const auto& v : wire::kChatVerbs)
    if (verb == v.name) return v.call(*chat_, argsOf(message));
  error("unknown_verb", "unknown chat verb " + verb);
}

void ClientSession::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(task));
    // running_ means that a runQueue() is posted or at work, so at most one exists per session and
    // its tasks cannot overlap. If three calls arrive quickly, the first posts it and the other
    // two just join the queue it is emptying.
    if (running_) return;
    running_ = true;
  }
  // The shared pointer keeps the session alive until its queue has run empty.
  workers_.post([self = shared_from_this()] { self->runQueue(); });
}

void ClientSession::runQueue() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(queueMutex_);
      if (queue_.empty()) {
        // Cleared under the lock that found the queue empty. With a gap between the two, enqueue()
        // could add a task, still see running_ set and post nothing, leaving the task stranded.
        running_ = false;
        return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

void ClientSession::closed() {
  std::lock_guard links(linkMutex_);
  // The exchange makes a second call do nothing. The flag is set before the disconnects, so events
  // they cause are dropped by write().
  if (closed_.exchange(true)) return;
  // After these return the hubs never call this session's listeners again.
  room_->disconnect(DisconnectCause::ConnectionLost);
  chat_->disconnect(DisconnectCause::ConnectionLost);
}

void ClientSession::shutdown(const std::string& message) {
  std::lock_guard links(linkMutex_);
  // Sent before the disconnects, so the client gets the reason ahead of any event they cause.
  // closed_ stays as it is, which lets queued backend calls still be answered.
  write({{"type", protocol::kShutdown}, {"message", message}});
  room_->disconnect(DisconnectCause::ReplacedOrServerShutdown);
  chat_->disconnect(DisconnectCause::ReplacedOrServerShutdown);
}

}  // namespace td
