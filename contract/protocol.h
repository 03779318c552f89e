// The network protocol between the game and tumbledash-server: its version and the message types, written
// out in docs/protocol.md. Every message is one JSON object in one WebSocket text frame, with a "type".
#pragma once

namespace td::protocol {

// Raised whenever a message or field changes meaning; a peer of another version is refused at "hello".
inline constexpr int kVersion = 1;

// Client to server.
inline constexpr const char* kHello = "hello";  // {"protocol": N, "client": text} — must come first
inline constexpr const char* kCall = "call";    // {"id": N, "op": backend operation, "args": [...]}
inline constexpr const char* kRoom = "room";    // {"verb": room verb, "args": [...]} / server: {"event", "args"}
inline constexpr const char* kChat = "chat";    // {"verb": chat verb, "args": [...]} / server: {"event", "args"}
inline constexpr const char* kRoomListVerb = "roomList";  // room verb without arguments, answered by "roomList"

// Server to client.
inline constexpr const char* kWelcome = "welcome";    // {"protocol": N, "server": text}
inline constexpr const char* kAnswer = "answer";      // {"id": N, "value": ...} or {"id": N, "error": {...}}
inline constexpr const char* kRoomList = "roomList";  // {"rooms": [...]}
inline constexpr const char* kRefused = "refused";    // {"service": "room"|"chat", "verb": name, "error": {...}}
inline constexpr const char* kError = "error";        // {"code": text, "message": text}
inline constexpr const char* kShutdown = "shutdown";  // {"message": text}: the server is draining

}  // namespace td::protocol
