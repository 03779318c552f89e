// ClientSession: one game client connected to tumbledash-server, transport-free. It reads the client's
// protocol messages (docs/protocol.md), calls the backend, the room hub and the chat hub for that client,
// and writes their answers and events back through `send`.
//
// Authentication: after "hello", only logins and calls that need no session are accepted until a login
// succeeds; its session ticket then stays here, bound to this socket, and authenticates every later call
// (it never goes back to the client). Room and chat connections must be made for the signed-in player, with
// a token the hubs check. Bad input — not JSON, an unknown message or operation, wrong field types, a call
// before signing in — is answered with an "error" message and counted; the session goes on. A client of
// another protocol version is told so and closed.
//
// Threading: onText is called for one session one message at a time (the socket's strand). Backend calls
// run on the shared BackendWorkers, one at a time per session in arrival order; hub events are written from
// whichever thread the hub calls from. close() ends the hub connections (others see the player leave).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "contract/wire_coding.h"
#include "server/hosted_services.h"
#include "server/hub_links.h"

namespace td {

class BackendWorkers;
struct ServerMetrics;

class ClientSession : public std::enable_shared_from_this<ClientSession> {
 public:
  struct Output {
    std::function<bool(std::string text)> send;                    // queue one message; false: session closing
    std::function<void(uint16_t code, std::string reason)> close;  // end the socket
    std::function<void(const std::string& line)> log;              // one line for the operator's log
  };

  ClientSession(HostedServices& services, BackendWorkers& workers, ServerMetrics& metrics, std::string peer,
                Output output);
  ~ClientSession();
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  void onText(const std::string& text);
  // The socket has gone: leave the hubs (cause ConnectionLost). No output afterwards.
  void closed();
  // The server drains: tell the client, then leave the hubs (cause ReplacedOrServerShutdown).
  void shutdown(const std::string& message);

  // The signed-in player, empty before a login (for logs).
  std::string playerId() const;

 private:
  class RoomEvents;
  class ChatEvents;

  void handle(const Json& message);
  void handleCall(const Json& message);
  void handleRoom(const Json& message);
  void handleChat(const Json& message);
  void error(const std::string& code, const std::string& message);
  void write(const Json& message);
  bool signedIn() const;
  // Runs `task` on the workers after every earlier task of this session.
  void enqueue(std::function<void()> task);
  void runQueue();

  HostedServices& services_;
  BackendWorkers& workers_;
  ServerMetrics& metrics_;
  const std::string peer_;
  Output output_;
  bool welcomed_ = false;
  std::atomic<bool> closed_{false};

  mutable std::mutex sessionMutex_;  // session_ and playerId_ (written by the workers)
  std::string session_;              // the backend session ticket: secret, never logged or sent
  std::string playerId_;

  std::mutex linkMutex_;  // one verb at a time on the hub links (a drain may meet a message of the socket)
  std::unique_ptr<RoomEvents> roomEvents_;
  std::unique_ptr<ChatEvents> chatEvents_;
  std::unique_ptr<RoomHubLink> room_;
  std::unique_ptr<HubChatLink> chat_;

  std::mutex queueMutex_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;
};

}  // namespace td
