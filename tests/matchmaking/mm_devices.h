// Devices for the matchmaking scenario tests: several Apps in one process on the virtual clock, each signed
// in as a guest over the in-process services (one shared set), with a record that qualifies to be shown, in
// the lobby of the room service, and with the menu scene loaded. The session part is a small stand-in
// (TestSession) that does what the session manager does for matchmaking: it owns a RoomMatchmaker,
// forwards the room events to it and keeps the lobby flags. "GameScene" is a stub scene here (the match
// itself is not under test): loading it is what the tests observe.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/room_matchmaker.h"
#include "platform/engine/app.h"
#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/services/room_service.h"
#include "platform/services/simulated_link.h"
#include "server/hosted_services.h"
#include "test_support.h"

namespace td::mmtest {

constexpr double kFrame = 1.0 / 60;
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

struct Device {
  std::unique_ptr<App> app;
  std::unique_ptr<MemoryLogSink> log;
  TestSession* session = nullptr;
  std::string playerId;
  RoomService& room() const { return *app->get<RoomService>(); }
  GameManager& gm() const;
  // Taps the button at `path` ("Root/Child/..."); false when it is missing, hidden or not usable.
  bool tap(const std::string& path);
  SceneObject* object(const std::string& path) const;
  bool shown(const std::string& path) const;
  // Time of this device's clock.
  double now() const { return app->time(); }
};

class Devices {
 public:
  // `coins`: the record's coins of every device.
  explicit Devices(int count, int coins = 100000, LinkSimulation link = {});
  ~Devices();

  Device& operator[](size_t i) { return *devices_[i]; }
  size_t size() const { return devices_.size(); }
  HostedServices& services() { return *services_; }

  void tick();
  void run(double seconds);
  // Ticks until `done` holds (checked before every frame); false after `limit` seconds.
  bool runUntil(const std::function<bool()>& done, double limit = 30);
  // Runs `fn` with device i's App current.
  void on(size_t i, const std::function<void()>& fn);

  // Through the menu: the table kind button, the mode toggle and the stake index on the configuration
  // screen, then Play. kind: 0 two seats, 1 four seats, 2 private room.
  void chooseTable(size_t i, int kind, int modeIndex, int bidIndex);
  // Through the menu: join-by-code dialog, typing `code`, Join.
  void joinByCode(size_t i, const std::string& code);

 private:
  testing::TempDir dir_;
  std::shared_ptr<HostedServices> services_;
  std::vector<std::unique_ptr<Device>> devices_;
};

}  // namespace td::mmtest
