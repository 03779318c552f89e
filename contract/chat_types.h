// The values of the chat hub and its clients: presence statuses and connection states.
// Shared by the chat hub (server/) and the client-side ChatService interface (platform/services).
#pragma once

namespace td {

// Presence status of a chat user; the numbers are what travels and what the game stores.
enum class ChatUserStatus : int {
  Offline = 0,
  Invisible = 1,  // the user is connected but appears offline to everyone else
  Online = 2,
  Away = 3,
  DoNotDisturb = 4,
  LookingForGroup = 5,
  Playing = 6,
};

enum class ChatState {
  Disconnected,
  Connecting,
  Connected,  // authenticated; subscriptions and messages work
};

}  // namespace td
