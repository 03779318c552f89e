// A few devices (Apps) sharing one set of hosted services, for the binding tests: each device has its own
// bindings, log and recording listeners; the world ticks every device frame by frame on virtual clocks.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/app.h"
#include "platform/services/in_process_backend_service.h"
#include "platform/services/in_process_chat_service.h"
#include "platform/services/in_process_room_service.h"
#include "server/hosted_services.h"
#include "server/backend_fixtures.h"

namespace td::testing {

// Supplies the shared fixture for the binding tests. DeviceWorld creates the hosted services when
// the first device is added, and each Device wires its own App to three in-process bindings over
// those services. Listeners turn callbacks into text lines that tests compare. Nothing advances by
// itself: calls are made inside an App::Scope, then tickAll or runUntil moves the devices forward
// by fixed frames.
inline constexpr const char* kGameVersion = "1.0_com.tumbledash.mobile";

// Tells the content types apart in text: the number 5 gives "int 5", the string "5" gives "'5'",
// and other content gives "none".
inline std::string contentLine(const EventContent& c) {
  if (const auto* i = std::get_if<int32_t>(&c)) return fmt::format("int {}", *i);
  if (const auto* s = std::get_if<std::string>(&c)) return fmt::format("'{}'", *s);
  return "none";
}

// Writes every room callback as a line.
class RoomLines : public RoomServiceListener {
 public:
  std::vector<std::string> lines;
  std::vector<std::string> events;  // only onEvent lines
  void onConnectedToMaster() override { lines.push_back("connectedToMaster"); }
  void onCustomAuthenticationFailed(const std::string&) override { lines.push_back("authFailed"); }
  void onDisconnected(DisconnectCause c) override {
    lines.push_back(fmt::format("disconnected {}", static_cast<int>(c)));
  }
  void onJoinedLobby() override { lines.push_back("joinedLobby"); }
  void onLeftLobby() override { lines.push_back("leftLobby"); }
  void onCreatedRoom() override { lines.push_back("createdRoom"); }
  void onJoinedRoom() override { lines.push_back("joinedRoom"); }
  void onCreateRoomFailed(RoomErrorCode c, const std::string&) override {
    lines.push_back(fmt::format("createRoomFailed {}", static_cast<int>(c)));
  }
  void onJoinRoomFailed(RoomErrorCode c, const std::string&) override {
    lines.push_back(fmt::format("joinRoomFailed {}", static_cast<int>(c)));
  }
  void onRandomJoinFailed(RoomErrorCode c, const std::string&) override {
    lines.push_back(fmt::format("randomJoinFailed {}", static_cast<int>(c)));
  }
  void onLeftRoom() override { lines.push_back("leftRoom"); }
  void onPlayerConnected(const RoomPlayer& p) override { lines.push_back("playerConnected " + p.nickName); }
  void onPlayerDisconnected(const RoomPlayer& p) override { lines.push_back("playerDisconnected " + p.nickName); }
  void onMasterClientSwitched(const RoomPlayer& p) override { lines.push_back("masterSwitched " + p.nickName); }
  void onRoomPropertiesChanged(const Properties&) override { lines.push_back("propertiesChanged"); }
  // Stores the same line in both lists, so a test can check events alone or their place among
  // other callbacks. Code 7 with the string hi from sender 2 gives "event 7 'hi' from 2"; fmt
  // prints a uint8_t as a number.
  void onEvent(uint8_t code, const EventContent& content, int sender) override {
    std::string line = fmt::format("event {} {} from {}", code, contentLine(content), sender);
    lines.push_back(line);
    events.push_back(line);
  }
  // Matches a whole line exactly, not a part of one, and ignores position and repeats.
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

class ChatLines : public ChatServiceListener {
 public:
  std::vector<std::string> lines;
  void onConnected() override { lines.push_back("connected"); }
  void onDisconnected() override { lines.push_back("disconnected"); }
  void onSubscribed(const std::vector<std::string>& channels, const std::vector<bool>&) override {
    // Records the first channel only; at() throws if the list is empty.
    lines.push_back("subscribed " + channels.at(0));
  }
  void onStatusUpdate(const std::string& user, int status, bool, const std::string&) override {
    lines.push_back(fmt::format("status {} {}", user, status));
  }
  void onPrivateMessage(const std::string& sender, const std::string& message, const std::string&) override {
    lines.push_back(fmt::format("private {} '{}'", sender, message));
  }
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

// Members are built in declaration order, so app must stay ahead of log, which is constructed from
// app.log().
struct Device {
  Device(const std::string& name, uint64_t seed, std::shared_ptr<HostedServices> services, LinkSimulation link)
      : app(App::Options{.seed = seed, .name = name}), log(app.log()) {
    // With a link seed of 5, device 1 gets 5001 and device 2 gets 5002. The link was passed by
    // value, so a test can hand the same one to several devices.
    link.seed = link.seed * 1000 + seed;  // each device its own delays
    backend = std::make_shared<InProcessBackendService>(services, link);
    room = std::make_shared<InProcessRoomService>(services, link);
    chat = std::make_shared<InProcessChatService>(services, link);
    app.provide<BackendService>(backend);
    app.provide<RoomService>(room);
    app.provide<ChatService>(chat);
    room->addListener(&roomLines);
    chat->setListener(&chatLines);
  }
  // roomLines is declared after room and so is destroyed before it; removing it here keeps room
  // from holding a pointer to a dead listener.
  ~Device() { room->removeListener(&roomLines); }

  App app;
  MemoryLogSink log;
  std::shared_ptr<InProcessBackendService> backend;
  std::shared_ptr<InProcessRoomService> room;
  std::shared_ptr<InProcessChatService> chat;
  RoomLines roomLines;
  ChatLines chatLines;
  std::string playerId;
  std::string token;
};

class DeviceWorld : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void makeServices() {
    HostedServicesSettings settings;
    // GoogleTest builds a new fixture for each test, so every test gets its own folder and starts
    // with no stored accounts.
    settings.dataDir = dir.path();
    settings.backend = testBackendSettings();
    services = std::make_shared<HostedServices>(settings);
  }

  // Seeds follow the order of adding: 1, 2 and so on. The returned reference stays valid when more
  // devices are added, because the vector holds pointers and growing it does not move the devices.
  Device& addDevice(const std::string& name, LinkSimulation link = {}) {
    if (!services) makeServices();
    devices.push_back(std::make_unique<Device>(name, devices.size() + 1, services, link));
    return *devices.back();
  }

  void tickAll(int frames = 1) {
    for (int f = 0; f < frames; ++f)
      for (auto& d : devices) d->app.tick(kFrame);
  }
  // Ticks every device until `done` holds; fails the test after `seconds` of virtual time.
  void runUntil(const std::function<bool()>& done, double seconds = 10, const char* what = "condition") {
    // Ten seconds are about 600 frames of virtual time, with no real waiting. The condition is
    // checked before each tick, so one that already holds costs no frame.
    for (int f = 0; f < static_cast<int>(seconds / kFrame); ++f) {
      if (done()) return;
      tickAll();
    }
    // Marks the test as failed but does not stop it; the caller carries on after the return.
    ADD_FAILURE() << "timed out waiting for " << what;
  }

  // Guest login, room-service token, connect with custom authentication, lobby.
  void signInToLobby(Device& d, const std::string& customId) {
    {
      App::Scope scope(d.app);
      d.backend->loginWithCustomId(kTitle, customId, true,
                                   [&d](const LoginResult& r) {
                                     d.playerId = r.playerId;
                                     // Asked for inside the login callback, as it needs the
                                     // session that login creates. playerId is set just before, so
                                     // once token is filled both are ready.
                                     d.backend->getRoomServiceToken(kAppId, [&d](const std::string& t) { d.token = t; },
                                                                    {});
                                   },
                                   {});
    }
    runUntil([&] { return !d.token.empty(); }, 10, "token");
    App::Scope scope(d.app);
    // Set before connect, so that the connection authenticates with this player's id and token.
    d.room->setAuthValues(AuthValues{d.playerId, {{"username", d.playerId}, {"Token", d.token}}});
    ASSERT_TRUE(d.room->connect(kGameVersion));
    // Using the player id as nickname makes lines such as "playerConnected" identify the player.
    d.room->setPlayerName(d.playerId);
    runUntil([&] { return d.room->state() == RoomClientState::ConnectedToMaster; }, 10, "master");
    App::Scope again(d.app);
    ASSERT_TRUE(d.room->joinLobby());
    runUntil([&] { return d.room->insideLobby(); }, 10, "lobby");
    // Drops the lines recorded during sign-in, so a test sees just what its own calls cause.
    d.roomLines.lines.clear();
  }

  // Declared first and therefore destroyed last: the folder is removed after the devices and the
  // fixture's hold on the services are gone.
  TempDir dir;
  std::shared_ptr<HostedServices> services;
  std::vector<std::unique_ptr<Device>> devices;  // declared last: devices go before the services
};

inline RoomOptions matchRoom(const std::string& matchKey, int maxPlayers) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  // The explicit int64_t fixes the stored type of the zero; a plain 0 would be an int.
  o.customProperties = {{"m", matchKey}, {"fp", int64_t{0}}};
  o.lobbyProperties = {"m", "v"};
  return o;
}

}  // namespace td::testing
