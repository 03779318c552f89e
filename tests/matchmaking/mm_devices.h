// Devices for the matchmaking scenario tests: several Apps in one process on the virtual clock, each signed
// in as a guest over the in-process services (one shared set), with a record that qualifies to be shown, in
// the lobby of the room service, and with the menu scene loaded. The session part is a small stand-in
// (TestSession) that does what the session manager does for matchmaking: it owns a RoomMatchmaker,
// forwards the room events to it and keeps the lobby flags. "GameScene" is a stub scene here (the match
// itself is not under test): loading it is what the tests observe.
#pragma once

#include <memory>
#include <string>

#include "online/room_matchmaker.h"
#include "platform/engine/component.h"
#include "platform/services/room_service.h"
#include "platform/services/simulated_link.h"
#include "scenario_devices.h"
#include "server/hosted_services.h"
#include "test_support.h"

namespace td::mmtest {

using testing::kFrame;
constexpr const char* kGameVersion = "1.0_com.tumbledash.mobile";

class TestSession : public Component, public RoomServiceListener {
 public:
  void Awake() override;
  void OnDestroy() override;

  RoomMatchmaker& matchmaker() { return *matchmaker_; }
  bool isInMaster = false, isInLobby = false;

  void onConnectedToMaster() override;
  void onJoinedLobby() override;
  void onLeftLobby() override;
  void onCreatedRoom() override { matchmaker_->onCreatedRoom(); }
  void onJoinedRoom() override { matchmaker_->onJoinedRoom(); }
  void onCreateRoomFailed(RoomErrorCode c, const std::string& m) override { matchmaker_->onCreateRoomFailed(c, m); }
  void onJoinRoomFailed(RoomErrorCode c, const std::string& m) override { matchmaker_->onJoinRoomFailed(c, m); }
  void onRandomJoinFailed(RoomErrorCode c, const std::string& m) override { matchmaker_->onRandomJoinFailed(c, m); }
  void onLeftRoom() override { matchmaker_->onLeftRoom(); }
  void onPlayerConnected(const RoomPlayer& p) override { matchmaker_->onPlayerConnected(p); }
  void onPlayerDisconnected(const RoomPlayer& p) override { matchmaker_->onPlayerDisconnected(p); }
  void onMasterClientSwitched(const RoomPlayer& p) override { matchmaker_->onMasterClientSwitched(p); }
  void onRoomPropertiesChanged(const Properties& p) override { matchmaker_->onRoomPropertiesChanged(p); }
  void onEvent(uint8_t code, const EventContent& c, int sender) override { matchmaker_->OnEvent(code, c, sender); }

 private:
  std::unique_ptr<RoomMatchmaker> matchmaker_;
};

struct Device : testing::ScenarioDevice {
  TestSession* session = nullptr;
  RoomService& room() const { return *app->get<RoomService>(); }
};

class Devices : public testing::DeviceSet<Device> {
 public:
  // `coins`: the record's coins of every device.
  explicit Devices(int count, int coins = 100000, LinkSimulation link = {});
  ~Devices();

  HostedServices& services() { return *services_; }

  // Through the menu: the table kind button, the mode toggle and the stake index on the configuration
  // screen, then Play. kind: 0 two seats, 1 four seats, 2 private room.
  void chooseTable(size_t i, int kind, int modeIndex, int bidIndex);

 private:
  testing::TempDir dir_;
  std::shared_ptr<HostedServices> services_;
};

// Whether the device shows the match.
inline bool inMatch(Device& d) { return d.app->scenes().activeScene() == "GameScene"; }

}  // namespace td::mmtest
