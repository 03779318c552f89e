// CountedRoomService: a simulated device's RoomService, forwarding every call to the binding underneath
// (in-process or network) and every callback of that binding to its own listeners, while counting the room
// events this device raised and the ones it received. The match simulator compares the counts of all its
// devices to tell whether an event is still on its way: every device of a simulated match is in the room,
// so each raised event is due once on every other device.
//
// A rewrite hook may change each event on its way out (the device then sends what the hook made).
//
// The binding underneath is not owned (the simulator keeps the device's bindings alive); detach() before
// the binding goes.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/services/room_service.h"

namespace td::sim {

class CountedRoomService final : public RoomService, private RoomServiceListener {
 public:
  explicit CountedRoomService(RoomService& inner);
  ~CountedRoomService() override;
  CountedRoomService(const CountedRoomService&) = delete;
  CountedRoomService& operator=(const CountedRoomService&) = delete;

  // Stops listening to the binding underneath and forwards nothing more to it.
  void detach();

  // Events this device raised that the binding accepted, and events of other players delivered here.
  uint64_t raised() const { return raised_; }
  uint64_t received() const { return received_; }

  // Changes an event on its way out (the simulator's forging device rewrites its throws here).
  std::function<void(uint8_t code, EventContent& content)> rewrite;

  void applySettings(const RoomServiceSettings& settings) override;
  void setBackgroundTimeout(double seconds) override;
  void setAuthValues(const AuthValues& auth) override;
  bool connect(const std::string& gameVersion) override;
  void setPlayerName(const std::string& nickName) override;
  bool joinLobby() override;
  void disconnect() override;
  RoomClientState state() const override;
  void setApplicationPaused(bool paused) override;
  bool joinRandomRoom(const Properties& expected, int expectedMaxPlayers) override;
  bool createRoom(const std::optional<std::string>& name, const RoomOptions& options) override;
  bool joinRoom(const std::string& name) override;
  std::vector<RoomListEntry> getRoomList() const override;
  const RoomSnapshot* room() const override;
  bool setRoomOpen(bool open) override;
  bool setRoomVisible(bool visible) override;
  bool setRoomProperties(const Properties& changes) override;
  RoomPlayer localPlayer() const override;
  std::vector<RoomPlayer> otherPlayers() const override;
  std::vector<RoomPlayer> playerList() const override;
  bool isMasterClient() const override;
  bool raiseEvent(uint8_t code, const EventContent& content, bool reliable = true) override;
  void sendOutgoingCommands() override;
  bool leaveRoom() override;

 private:
  void onConnectedToMaster() override;
  void onCustomAuthenticationFailed(const std::string& message) override;
  void onDisconnected(DisconnectCause cause) override;
  void onJoinedLobby() override;
  void onLeftLobby() override;
  void onCreatedRoom() override;
  void onJoinedRoom() override;
  void onCreateRoomFailed(RoomErrorCode code, const std::string& message) override;
  void onJoinRoomFailed(RoomErrorCode code, const std::string& message) override;
  void onRandomJoinFailed(RoomErrorCode code, const std::string& message) override;
  void onLeftRoom() override;
  void onPlayerConnected(const RoomPlayer& player) override;
  void onPlayerDisconnected(const RoomPlayer& player) override;
  void onMasterClientSwitched(const RoomPlayer& newMaster) override;
  void onRoomPropertiesChanged(const Properties& customProperties) override;
  void onEvent(uint8_t code, const EventContent& content, int senderId) override;

  RoomService* inner_;
  uint64_t raised_ = 0;
  uint64_t received_ = 0;
};

}  // namespace td::sim
