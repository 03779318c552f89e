// InProcessRoomService: the RoomService binding that talks to the room hub of HostedServices in this
// process, through a SimulatedLink (optional latency and jitter). Several Apps, each with its own binding,
// share one HostedServices: that is how multi-device tests and the embedded game meet in rooms.
//
// Results and events go to the App that called connect(), between frames. The room copy (room(),
// playerList(), isMasterClient()) changes only when the hub's messages arrive. getRoomList() asks the hub
// directly (it is answered at once, without simulated latency).
// Pausing: setApplicationPaused(true) arms a drop after backgroundTimeout seconds of the App's unscaled
// time; resuming first disarms it. A dropped connection leaves its room like leaveRoom, and the others are
// told; this device hears onDisconnected.
//
// One App thread only, except that the hub may call the internal listener from any thread (it then only
// posts to the App). Destroying the binding ends its connection.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/room_service.h"
#include "platform/services/simulated_link.h"
#include "server/hosted_services.h"

namespace td {

class App;

class InProcessRoomService final : public RoomService {
 public:
  explicit InProcessRoomService(std::shared_ptr<HostedServices> services, LinkSimulation link = {});
  ~InProcessRoomService() override;
  InProcessRoomService(const InProcessRoomService&) = delete;
  InProcessRoomService& operator=(const InProcessRoomService&) = delete;

  bool connect(const std::string& gameVersion) override;
  void setPlayerName(const std::string& nickName) override;
  bool joinLobby() override;
  void disconnect() override;
  RoomClientState state() const override { return state_; }
  void setApplicationPaused(bool paused) override;

  bool joinRandomRoom(const Properties& expected, int expectedMaxPlayers) override;
  bool createRoom(const std::optional<std::string>& name, const RoomOptions& options) override;
  bool joinRoom(const std::string& name) override;
  std::vector<RoomListEntry> getRoomList() const override;

  const RoomSnapshot* room() const override { return room_ ? &*room_ : nullptr; }
  bool setRoomOpen(bool open) override;
  bool setRoomVisible(bool visible) override;
  bool setRoomProperties(const Properties& changes) override;
  RoomPlayer localPlayer() const override;

  bool raiseEvent(uint8_t code, const EventContent& content, bool reliable = true) override;
  bool leaveRoom() override;

  // Tests: the transport goes away now (no goodbye); the hub drops the connection.
  void simulateConnectionLoss();

 private:
  class HubListener;
  friend class HubListener;

  bool canJoin() const;
  void beginJoin();
  void endFailedJoin();
  void send(std::function<void()> work);  // through the link, skipped once this binding is gone
  void deliver(std::function<void()> apply);
  void logRefusal(const char* operation, const Result<>& result);

  std::shared_ptr<HostedServices> services_;
  SimulatedLink link_;
  std::unique_ptr<HubListener> listener_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  App* app_ = nullptr;              // the App that called connect
  std::atomic<uint64_t> epoch_{0};  // of the hub connection; messages of an older one are dropped
  RoomConnectionId connection_ = 0;
  RoomClientState state_ = RoomClientState::Disconnected;
  RoomClientState stateBeforeJoin_ = RoomClientState::ConnectedToMaster;
  std::optional<RoomSnapshot> room_;
  int localActor_ = 0;
  std::string nickName_;
  bool paused_ = false;
  uint64_t pauseArm_ = 0;
};

}  // namespace td
