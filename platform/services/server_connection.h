// ServerConnection: a device's one WebSocket to tumbledash-server, shared by its three network bindings
// (backend, room, chat). It speaks the protocol of docs/protocol.md: "hello" first, backend calls matched to
// their answers by id, room and chat verbs out and their events in.
//
// The socket opens on first use and again on the first use after it was lost. When it is lost, every
// backend call still waiting fails with Unreachable, and the room and chat links that had a connection hear
// onDisconnected(ConnectionLost) — which is how the game learns that the server went away. The backend
// session lives on the server, bound to the socket: after a loss the game signs in again, as it does after
// any lost connection.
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
  // The lobby's rooms: asked of the server, waiting up to 2 s for its answer (the last list when it does not
  // come, or when the room link is not connected).
  std::vector<RoomListEntry> roomList();

 private:
  struct Pending {
    App* app;
    const void* owner;
    std::shared_ptr<BackendCall> call;
  };

  void send(Json message);  // opens the socket when needed; mutex_ held
  void open();              // mutex_ held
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
  std::vector<RoomListEntry> roomList_;
  uint64_t roomListAsked_ = 0, roomListAnswered_ = 0;
  std::condition_variable roomListArrived_;
};

}  // namespace td
