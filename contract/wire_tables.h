// The room and chat verbs and events as tables of (wire name, call), generated from their declaring rows
// (room_hub_link.h, room_hub_listener.h, chat_hub_link.h, chat_hub_listener.h): how a message's name and
// arguments become a call, wherever such a message is read — the server's sessions (verbs), the game's
// connection (events), and the forwarding between server nodes (both).
#pragma once

#include "contract/chat_hub_link.h"
#include "contract/chat_hub_listener.h"
#include "contract/room_hub_link.h"
#include "contract/room_hub_listener.h"
#include "contract/wire_coding.h"

namespace td::wire {

#define TD_WIRE_TABLE_ENTRY(T, name) {#name, [](T& t, const Json& a) { callWithWireArguments(t, &T::name, a); }},
#define TD_WIRE_ROOM_VERB(name, params, args) TD_WIRE_TABLE_ENTRY(RoomHubLink, name)
#define TD_WIRE_ROOM_EVENT(name, params, args) TD_WIRE_TABLE_ENTRY(RoomHubListener, name)
#define TD_WIRE_CHAT_VERB(name, params, args) TD_WIRE_TABLE_ENTRY(ChatHubLink, name)
#define TD_WIRE_CHAT_EVENT(name, params, args) TD_WIRE_TABLE_ENTRY(ChatHubListener, name)

inline const WireMethod<RoomHubLink> kRoomVerbs[] = {TD_ROOM_HUB_VERBS(TD_WIRE_ROOM_VERB)};
inline const WireMethod<RoomHubListener> kRoomEvents[] = {TD_ROOM_HUB_EVENTS(TD_WIRE_ROOM_EVENT)};
inline const WireMethod<ChatHubLink> kChatVerbs[] = {TD_CHAT_HUB_VERBS(TD_WIRE_CHAT_VERB)};
inline const WireMethod<ChatHubListener> kChatEvents[] = {TD_CHAT_HUB_EVENTS(TD_WIRE_CHAT_EVENT)};

#undef TD_WIRE_CHAT_EVENT
#undef TD_WIRE_CHAT_VERB
#undef TD_WIRE_ROOM_EVENT
#undef TD_WIRE_ROOM_VERB
#undef TD_WIRE_TABLE_ENTRY

}  // namespace td::wire
