// ServerConnection: a device's one WebSocket to tumbledash-server, shared by its three network bindings
// (backend, room, chat). It speaks the protocol of docs/protocol.md: "hello" first, backend calls matched to
// their answers by id, room and chat verbs out and their events in.
//
// The socket opens on first use and again on the first use after it was lost. When it is lost, every
// backend call still waiting fails with Unreachable, and the room and chat links that had a connection hear
// onDisconnected(ConnectionLost) — which is how the game learns that the server went away. The backend
// session lives on the server, bound to the socket, so a new socket starts without one.
//
// Signing in again: when the session gave a way to sign in again (setSignInAgain) and a new socket is first
// used for something that needs the session (a room or chat verb, a backend call that needs a session),
// the connection runs that sign-in first and holds every other message until its answer: the server takes
// backend calls and hub verbs on different threads, so a room connect sent beside the login would meet a
// socket that is not signed in yet. A successful sign-in lets the held messages go, in order; a refused one
// (or none made) fails what waited as a lost socket would, and the next use tries again — unless the
// credentials themselves were refused, which ends signing in again until the session offers a new way.
//
// Threading: calls come from App threads; the socket's callbacks run on its I/O thread, which only decodes
// and posts (answers to the calling App; hub events through the links' listeners, which post themselves).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "contract/chat_hub_listener.h"
#include "contract/room_hub_link.h"
#include "contract/room_hub_listener.h"
#include "contract/wire_coding.h"
#include "platform/net/websocket_client.h"

namespace td {

class App;
class BackendCall;

struct ServerConnectionSettings {
  std::string url;             // ws://HOST:PORT or wss://HOST:PORT
  std::string caFile;          // wss: CA bundle to trust instead of the system store
  bool allowInsecure = false;  // plain ws:// to a host that is not loopback
};

class ServerConnection {
 public:
  explicit ServerConnection(ServerConnectionSettings settings);
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // Why these settings cannot be used, or nullopt.
  static std::optional<std::string> check(const ServerConnectionSettings& settings);
  const ServerConnectionSettings& settings() const { return settings_; }

  // --- Backend: the answer is posted to `app`. `owner` tells apart the bindings, for forget(). ---
  void call(App& app, const void* owner, std::shared_ptr<BackendCall> call);
  // The binding `owner` goes away: its waiting calls are dropped without an answer.
  void forget(const void* owner);

  // --- Room and chat: one listener of each (the device's clients); refusals go to their handlers ---
  void attachRoom(RoomHubListener* listener, RefusalHandler onRefused);
  void attachChat(ChatHubListener* listener, RefusalHandler onRefused);
  void sendRoom(const char* verb, Json args);
  void sendChat(const char* verb, Json args);
  // Whether the room or chat link holds a hub connection (a connect sent, no onDisconnected since).
  void setRoomConnected(bool connected);
  void setChatConnected(bool connected);
  // How to sign in again on a new socket after a lost one: `signIn` runs on `app`'s thread and makes one
  // login call through this connection (the same sign-in the session made), or returns false when it has
  // nothing to sign in with. Null clears it: a new socket then starts without a session, as at start.
  void setSignInAgain(App* app, std::function<bool()> signIn);

  // The lobby's rooms: asked of the server, waiting up to 2 s for its answer (the last list when it does not
  // come, or when the room link is not connected).
  std::vector<RoomListEntry> roomList();

 private:
  struct Pending {
    App* app;
    const void* owner;
    std::shared_ptr<BackendCall> call;
  };
  // What a message needs of the socket's session, and whose it is.
  enum class Use { Plain, NeedsSession, OpensSession };
  enum class Channel { Backend, Room, Chat };
  struct Held {
    std::string text;
    Channel channel;
    int64_t callId;  // of a backend call, else 0
  };

  // Opens the socket when needed; mutex_ held.
  void send(Json message, Use use, Channel channel, int64_t callId = 0);
  void open();                       // mutex_ held
  void startSignInAgain();           // mutex_ held
  // The sign-in again of socket `generation` did not succeed: the backend calls that waited fail, and the
  // room and chat links whose messages waited hear onDisconnected(ConnectionLost), as for a lost socket
  // (the room's way back to its seat tries again). The socket stays: another sign-in may use it.
  void signInAgainFailed(uint64_t generation, const std::string& why);  // mutex_ held
  void signedIn(bool ok, const ServiceError* error);  // a login's answer on the current socket; mutex_ held
  void onText(const std::string& text);
  void onClosed(uint64_t generation, const std::string& reason);
  void deliverRoom(const Json& message);
  void deliverChat(const Json& message);

  const ServerConnectionSettings settings_;
  std::mutex mutex_;
  std::unique_ptr<WebSocketClient> socket_;
  uint64_t generation_ = 0;  // of the socket; callbacks of an older one are ignored
  int64_t nextCallId_ = 1;
  std::map<int64_t, Pending> pending_;
  std::vector<std::unique_ptr<WebSocketClient>> retired_;  // closed sockets, joined at destruction
  RoomHubListener* room_ = nullptr;
  RefusalHandler roomRefused_;
  bool roomConnected_ = false;
  ChatHubListener* chat_ = nullptr;
  RefusalHandler chatRefused_;
  bool chatConnected_ = false;
  App* signInApp_ = nullptr;       // where signInAgain_ runs (and its lines are logged)
  std::function<bool()> signInAgain_;
  bool socketSignedIn_ = false;     // a login succeeded on the current socket
  bool signingInAgain_ = false;     // the current socket's sign-in again is under way
  std::vector<Held> held_;          // messages of the current socket waiting for it, in order
  std::shared_ptr<char> alive_ = std::make_shared<char>();  // for work posted to signInApp_
  std::vector<RoomListEntry> roomList_;
  uint64_t roomListAsked_ = 0, roomListAnswered_ = 0;
  std::condition_variable roomListArrived_;
};

}  // namespace td
