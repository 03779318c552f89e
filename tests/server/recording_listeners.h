// Listeners for the hub tests that write every callback as one text line, so a test compares what a client
// heard, in order, with a list.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "contract/chat_hub_listener.h"
#include "contract/room_hub_listener.h"

namespace td::testing {

// Turns hub callbacks into text lines and keeps them in arrival order, so a test can check a whole
// exchange against a literal list. Each listener class joins a hub's callback interface to a
// LineRecorder, and its overrides format their arguments and hand the result to add. Enum values
// are written as numbers, so an expected "joinRoomFailed 3" depends on the numbering of the enum.
// Event content is rendered by the alternative it holds: int32_t 5 gives "int 5", the text 6;2
// gives '6;2' in quotes, and anything else gives "none".
inline std::string contentText(const EventContent& c) {
  if (const auto* i = std::get_if<int32_t>(&c)) return fmt::format("int {}", *i);
  if (const auto* s = std::get_if<std::string>(&c)) return fmt::format("'{}'", *s);
  return "none";
}

// Readers get copies made under the lock, so a test may look at the lines while a callback on
// another thread appends one.
class LineRecorder {
 public:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Hands over the lines so far and empties the list in one locked step, so a line added meanwhile
  // lands in this result or in the next one. After a take, an expected list covers only what
  // happened since.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }
  bool has(const std::string& line) const {
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
  }

 private:
  // Mutable so that the const readers can lock it too.
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Besides the lines it keeps the actor number and snapshot of the latest join or rejoin, because
// the line itself shows only counts. A failed join leaves both at their former values.
class RecordingRoomListener : public RoomHubListener, public LineRecorder {
 public:
  int localActor = 0;
  RoomSnapshot joined;

  void onConnectedToMaster() override { add("connectedToMaster"); }
  void onCustomAuthenticationFailed(const std::string& m) override { add("authFailed " + m); }
  void onDisconnected(DisconnectCause cause) override { add(fmt::format("disconnected {}", static_cast<int>(cause))); }
  void onJoinedLobby() override { add("joinedLobby"); }
  void onLeftLobby() override { add("leftLobby"); }
  void onCreatedRoom() override { add("createdRoom"); }
  void onJoinedRoom(const RoomSnapshot& room, int actor) override {
    localActor = actor;
    joined = room;
    add(fmt::format("joinedRoom {} actor {} players {} master {}", room.name, actor, room.players.size(),
                    room.masterActorId));
  }
  // The message text is dropped here and in the two failures below, so tests depend on the code
  // alone.
  void onCreateRoomFailed(RoomErrorCode code, const std::string&) override {
    add(fmt::format("createRoomFailed {}", static_cast<int>(code)));
  }
  void onJoinRoomFailed(RoomErrorCode code, const std::string&) override {
    add(fmt::format("joinRoomFailed {}", static_cast<int>(code)));
  }
  void onRandomJoinFailed(RoomErrorCode code, const std::string&) override {
    add(fmt::format("randomJoinFailed {}", static_cast<int>(code)));
  }
  void onLeftRoom() override { add("leftRoom"); }
  void onPlayerConnected(const RoomPlayer& p) override {
    add(fmt::format("playerConnected {} {}", p.actorId, p.nickName));
  }
  void onPlayerDisconnected(const RoomPlayer& p) override {
    add(fmt::format("playerDisconnected {} {}", p.actorId, p.nickName));
  }
  void onMasterClientSwitched(const RoomPlayer& p) override {
    add(fmt::format("masterSwitched {} {}", p.actorId, p.nickName));
  }
  void onRoomPropertiesChanged(const Properties& props, bool open, bool visible) override {
    add(fmt::format("properties {} open {} visible {}", props.size(), open, visible));
  }
  void onEvent(uint8_t code, const EventContent& content, int sender) override {
    add(fmt::format("event {} {} from {}", code, contentText(content), sender));
  }
  void onPlayerAway(const RoomPlayer& p) override { add(fmt::format("playerAway {} {}", p.actorId, p.nickName)); }
  void onPlayerReturned(const RoomPlayer& p) override {
    add(fmt::format("playerReturned {} {}", p.actorId, p.nickName));
  }
  void onRejoinedRoom(const RoomSnapshot& room, int actor, int eventsTaken) override {
    localActor = actor;
    joined = room;
    add(fmt::format("rejoinedRoom {} actor {} players {} taken {}", room.name, actor, room.players.size(), eventsTaken));
  }
};

class RecordingChatListener : public ChatHubListener, public LineRecorder {
 public:
  void onChatStateChange(ChatState state) override { add(fmt::format("state {}", static_cast<int>(state))); }
  void onConnected() override { add("connected"); }
  void onDisconnected(DisconnectCause cause) override { add(fmt::format("disconnected {}", static_cast<int>(cause))); }
  // Pairs each channel with the result at the same index, so results must be at least as long as
  // channels: {"a", "b"} with {true, false} gives "subscribed a=true b=false".
  void onSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override {
    std::string line = "subscribed";
    for (std::size_t i = 0; i < channels.size(); ++i) line += fmt::format(" {}={}", channels[i], results[i]);
    add(line);
  }
  void onUnsubscribed(const std::vector<std::string>& channels) override {
    add(fmt::format("unsubscribed {}", channels.size()));
  }
  // The quoted message appears only when gotMessage is set, which keeps an update without a
  // message distinct from one with an empty message.
  void onStatusUpdate(const std::string& user, int status, bool gotMessage, const std::string& message) override {
    add(fmt::format("status {} {}{}", user, status, gotMessage ? " '" + message + "'" : ""));
  }
  void onPrivateMessage(const std::string& sender, const std::string& message, const std::string& channel) override {
    add(fmt::format("private from {} '{}' on {}", sender, message, channel));
  }
};

}  // namespace td::testing
