// The hubs' side of the client links (contract/room_hub_link.h, contract/chat_hub_link.h): HubRoomLink and
// HubChatLink carry one client's verbs to the room hub and the chat hub for that client's one connection.
// The in-process bindings use them directly (through their simulated link); the network front holds one of
// each per socket. connect() opens a hub connection with the given listener (a connect on a connected link
// first ends the old connection, as a new client would); disconnect() and the destructor end it.
//
// A verb the hub refuses goes to `onRefused` with the verb's name and the hub's error; verbs before a
// connection exists are refused the same way. Not thread-safe: one caller at a time (the App thread, or
// the socket's strand).
#pragma once

#include <string>

#include "contract/chat_hub_link.h"
#include "contract/chat_hub_listener.h"
#include "contract/room_hub_link.h"
#include "contract/room_hub_listener.h"
#include "contract/service_result.h"
#include "server/chat_hub.h"
#include "server/room_hub.h"

namespace td {

class HubRoomLink final : public RoomHubLink {
 public:
  // `hub` and `listener` must outlive the link.
  HubRoomLink(RoomHub& hub, RoomHubListener& listener, RefusalHandler onRefused);
  ~HubRoomLink() override;
  HubRoomLink(const HubRoomLink&) = delete;
  HubRoomLink& operator=(const HubRoomLink&) = delete;

#define TD_HUB_ROOM_LINK_METHOD(name, params, args) void name params override;
  TD_ROOM_HUB_VERBS(TD_HUB_ROOM_LINK_METHOD)
#undef TD_HUB_ROOM_LINK_METHOD
  std::vector<RoomListEntry> roomList() override;

  RoomConnectionId connection() const { return connection_; }

 private:
  void refused(const char* verb, const Result<>& result);

  RoomHub& hub_;
  RoomHubListener& listener_;
  RefusalHandler onRefused_;
  RoomConnectionId connection_ = 0;
};

class HubChatLink final : public ChatHubLink {
 public:
  HubChatLink(ChatHub& hub, ChatHubListener& listener, RefusalHandler onRefused);
  ~HubChatLink() override;
  HubChatLink(const HubChatLink&) = delete;
  HubChatLink& operator=(const HubChatLink&) = delete;

#define TD_HUB_CHAT_LINK_METHOD(name, params, args) void name params override;
  TD_CHAT_HUB_VERBS(TD_HUB_CHAT_LINK_METHOD)
#undef TD_HUB_CHAT_LINK_METHOD

  ChatConnectionId connection() const { return connection_; }

 private:
  void refused(const char* verb, const Result<>& result);

  ChatHub& hub_;
  ChatHubListener& listener_;
  RefusalHandler onRefused_;
  ChatConnectionId connection_ = 0;
};

}  // namespace td
