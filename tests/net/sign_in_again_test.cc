// The game's network bindings after a lost socket, against the real server front over loopback: a device
// whose connection is cut in a running match signs in again on its new socket (what it holds, through the
// backend binding's sign-in again), comes back to its seat and goes on in order with the other device; a
// sign-in again that cannot be made or is refused ends in the connection-lost path within the grace and
// leaves the connection usable; a drop outside a match goes straight to that path, with no sign-in.
// The devices tick virtual clocks while the sockets run in real time, so every wait is for a condition.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net_test_support.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"
#include "platform/services/network_services.h"
#include "platform/services/room_service_client.h"
#include "server/hosted_services.h"
#include "server/net/service_front.h"
#include "server/password_hasher.h"
#include "test_support.h"

namespace td {
namespace {

using td::testing::kAppId;
using td::testing::kTitle;
constexpr const char* kGameVersion = "1.0_com.tumbledash.mobile";

// The server front, remembering every socket so that a test can cut one as a lost network would.
class CuttableFront final : public WebSocketHandler {
 public:
  explicit CuttableFront(ServiceFront& front) : front_(front) {}
  void onOpen(const std::shared_ptr<WebSocketSession>& s) override {
    {
      std::lock_guard lock(mutex_);
      sockets_.push_back(s);
    }
    front_.onOpen(s);
  }
  void onMessage(const std::shared_ptr<WebSocketSession>& s, std::string text) override {
    front_.onMessage(s, std::move(text));
  }
  void onClose(const std::shared_ptr<WebSocketSession>& s, const std::string& reason) override {
    front_.onClose(s, reason);
  }
  HttpAnswer onHttpGet(const std::string& target) override { return front_.onHttpGet(target); }

  size_t opened() {
    std::lock_guard lock(mutex_);
    return sockets_.size();
  }
  void cut(size_t n) {
    std::shared_ptr<WebSocketSession> s;
    {
      std::lock_guard lock(mutex_);
      s = sockets_.at(n);
    }
    s->close(1001, "cut by the test");
  }

 private:
  ServiceFront& front_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<WebSocketSession>> sockets_;
};

// Writes the room callbacks these tests look at as lines; the events also on their own.
class RejoinLines : public RoomServiceListener {
 public:
  std::vector<std::string> lines, events;
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  void onConnectedToMaster() override { lines.push_back("connectedToMaster"); }
  void onDisconnected(DisconnectCause c) override { lines.push_back(fmt::format("disconnected {}", static_cast<int>(c))); }
  void onPlayerConnected(const RoomPlayer& p) override { lines.push_back("playerConnected " + p.nickName); }
  void onPlayerDisconnected(const RoomPlayer& p) override { lines.push_back("playerDisconnected " + p.nickName); }
  void onEvent(uint8_t code, const EventContent& content, int sender) override {
    const auto* value = std::get_if<int32_t>(&content);
    events.push_back(fmt::format("event {} int {} from {}", code, value ? *value : -1, sender));
    lines.push_back(events.back());
  }
  void onPlayerAway(const RoomPlayer& p) override { lines.push_back("away " + p.nickName); }
  void onPlayerReturned(const RoomPlayer& p) override { lines.push_back("returned " + p.nickName); }
  void onConnectionDropped() override { lines.push_back("dropped"); }
  void onRejoinedRoom() override { lines.push_back("rejoined"); }
};

std::string textOf(const MemoryLogSink& log) {
  std::string out;
  for (const std::string& line : log.texts()) out += line + "\n";
  return out;
}

// How a device's sign-in again goes.
enum class SignInAgain { SameAccount, NothingHeld, RefusedCredentials };

struct NetDevice {
  explicit NetDevice(const std::string& name, uint16_t port) : app(App::Options{.seed = 1, .name = name}), log(app.log()) {
    EXPECT_EQ(installNetworkServices(app, {"ws://127.0.0.1:" + std::to_string(port)}), std::nullopt);
    backend = app.get<BackendService>();
    room = dynamic_cast<RoomServiceClient*>(app.get<RoomService>());
    room->addListener(&lines);
  }
  ~NetDevice() { room->removeListener(&lines); }

  // Offers the backend binding a sign-in again that goes as `how` says, counting the times it runs.
  void offerSignInAgain(SignInAgain how) {
    App::Scope scope(app);
    backend->setSignInAgain([this, how] {
      ++signInsAgain;
      if (how == SignInAgain::NothingHeld) return false;
      // An identifier no account has, without creating one: the backend refuses it.
      const std::string id = how == SignInAgain::SameAccount ? customId : customId + "-unknown";
      backend->loginWithCustomId(kTitle, id, false, [](const LoginResult&) {}, [](const ServiceError&) {});
      return true;
    });
  }

  App app;
  MemoryLogSink log;
  BackendService* backend = nullptr;
  RoomServiceClient* room = nullptr;
  RejoinLines lines;
  std::string customId, playerId, token;
  int signInsAgain = 0;
};

class SignInAgainTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  SignInAgainTest() {
    HostedServicesSettings s;
    s.dataDir = dir.path();
    s.backend.titleId = kTitle;
    s.backend.roomAppId = kAppId;
    s.backend.passwordHash = PasswordHashSettings::minimum();
    s.room.rejoinGraceMillis = 60000;
    services = std::make_unique<HostedServices>(s);
    front = std::make_unique<ServiceFront>(*services, 2, [](const std::string&) {});
    cuttable = std::make_unique<CuttableFront>(*front);
    WebSocketServerSettings ws;
    ws.port = 0;
    ws.maxMessagesPerSecond = 1000;
    server = std::make_unique<WebSocketServer>(ws, *cuttable);
    server->start();
  }
  ~SignInAgainTest() override {
    devices.clear();
    server->stop();
  }

  NetDevice& addDevice(const std::string& name) {
    devices.push_back(std::make_unique<NetDevice>(name, server->port()));
    return *devices.back();
  }

  // One frame on every device, a millisecond of real time apart, until `done` holds (false after 20 s).
  bool runUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      for (auto& d : devices) d->app.tick(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Guest login, room token, room connection and lobby; the socket it opened is the next one.
  void signIn(NetDevice& d, const std::string& customId) {
    d.customId = customId;
    {
      App::Scope scope(d.app);
      d.backend->loginWithCustomId(
          kTitle, customId, true,
          [&d](const LoginResult& r) {
            d.playerId = r.playerId;
            d.backend->getRoomServiceToken(kAppId, [&d](const std::string& t) { d.token = t; }, {});
          },
          [](const ServiceError& e) { ADD_FAILURE() << e.message; });
    }
    ASSERT_TRUE(runUntil([&] { return !d.token.empty(); }));
    {
      App::Scope scope(d.app);
      d.room->setAuthValues(AuthValues{d.playerId, {{"username", d.playerId}, {"Token", d.token}}});
      ASSERT_TRUE(d.room->connect(kGameVersion));
      d.room->setPlayerName(d.playerId);
    }
    ASSERT_TRUE(runUntil([&] { return d.room->state() == RoomClientState::ConnectedToMaster; }));
    {
      App::Scope scope(d.app);
      ASSERT_TRUE(d.room->joinLobby());
    }
    ASSERT_TRUE(runUntil([&] { return d.room->insideLobby(); }));
    d.lines.lines.clear();
  }

  // A signs in first, then B, each opening the next socket; A makes a two-seat room `name`, B joins, A
  // closes it: the match runs.
  void startMatch(NetDevice& a, NetDevice& b, const std::string& name = "table") {
    signIn(a, name + "-a");
    signIn(b, name + "-b");
    {
      App::Scope scope(a.app);
      RoomOptions two;
      two.maxPlayers = 2;
      ASSERT_TRUE(a.room->createRoom(name, two));
    }
    ASSERT_TRUE(runUntil([&] { return a.room->state() == RoomClientState::InRoom; }));
    {
      App::Scope scope(b.app);
      ASSERT_TRUE(b.room->joinRoom(name));
    }
    ASSERT_TRUE(runUntil([&] { return b.room->state() == RoomClientState::InRoom && a.lines.has("playerConnected " + b.playerId); }));
    {
      App::Scope scope(a.app);
      ASSERT_TRUE(a.room->setRoomOpen(false));
    }
    ASSERT_TRUE(runUntil([&] { return b.room->room() && !b.room->room()->isOpen; }));
  }

  void raise(NetDevice& d, int value) {
    App::Scope scope(d.app);
    ASSERT_TRUE(d.room->raiseEvent(7, int32_t{value}));
  }

  testing::TempDir dir;
  std::unique_ptr<HostedServices> services;
  std::unique_ptr<ServiceFront> front;
  std::unique_ptr<CuttableFront> cuttable;
  std::unique_ptr<WebSocketServer> server;
  std::vector<std::unique_ptr<NetDevice>> devices;
};

TEST_F(SignInAgainTest, ACutSocketInAMatchSignsInAgainAndComesBackToTheSeatInOrder) {
  NetDevice& a = addDevice("a");
  NetDevice& b = addDevice("b");
  startMatch(a, b);
  b.offerSignInAgain(SignInAgain::SameAccount);
  raise(b, 1);
  ASSERT_TRUE(runUntil([&] { return a.lines.events.size() == 1; }));

  cuttable->cut(1);
  ASSERT_TRUE(runUntil([&] { return b.lines.has("dropped") && a.lines.has("away " + b.playerId); }));
  raise(b, 2);  // raised while away: sent once back in the seat
  raise(a, 10);  // kept by the room for B
  ASSERT_TRUE(runUntil([&] { return b.lines.has("rejoined"); })) << textOf(b.log);
  raise(b, 3);
  ASSERT_TRUE(runUntil([&] { return a.lines.events.size() == 3 && b.lines.events.size() == 1; }));

  EXPECT_EQ(b.signInsAgain, 1);
  EXPECT_TRUE(a.lines.has("returned " + b.playerId));
  EXPECT_FALSE(a.lines.has("playerDisconnected " + b.playerId));
  const int actorB = b.room->localPlayer().actorId;
  const int actorA = a.room->room()->masterActorId;
  EXPECT_EQ(a.lines.events, (std::vector<std::string>{fmt::format("event 7 int 1 from {}", actorB),
                                                      fmt::format("event 7 int 2 from {}", actorB),
                                                      fmt::format("event 7 int 3 from {}", actorB)}));
  EXPECT_EQ(b.lines.events, (std::vector<std::string>{fmt::format("event 7 int 10 from {}", actorA)}));
  EXPECT_EQ(b.room->state(), RoomClientState::InRoom);
  EXPECT_TRUE(b.log.containsPrefix("ServerConnection: signed in again")) << textOf(b.log);
}

// A sign-in again that cannot be made: the seat is given up within the grace as for any lost connection,
// the refused credentials are not sent again on every attempt, and the connection still serves a sign-in.
TEST_F(SignInAgainTest, ASignInAgainThatFailsEndsInTheLostConnectionAndLeavesTheConnectionUsable) {
  struct Case {
    SignInAgain how;
    bool triedOnEveryAttempt;
  };
  for (const Case c : {Case{SignInAgain::NothingHeld, true}, Case{SignInAgain::RefusedCredentials, false}}) {
    SCOPED_TRACE(static_cast<int>(c.how));
    devices.clear();
    NetDevice& a = addDevice("a");
    NetDevice& b = addDevice("b");
    const size_t first = cuttable->opened();
    startMatch(a, b, "table" + std::to_string(static_cast<int>(c.how)));
    b.room->setRejoinGraceSeconds(4);
    b.offerSignInAgain(c.how);

    cuttable->cut(first + 1);
    ASSERT_TRUE(runUntil([&] { return b.lines.has("disconnected 1"); })) << textOf(b.log);
    EXPECT_TRUE(b.lines.has("dropped"));
    EXPECT_FALSE(b.lines.has("rejoined"));
    EXPECT_EQ(b.room->state(), RoomClientState::Disconnected);
    if (c.triedOnEveryAttempt) EXPECT_GT(b.signInsAgain, 1);
    else EXPECT_EQ(b.signInsAgain, 1);
    EXPECT_TRUE(b.log.containsPrefix("ServerConnection: could not sign in again")) << textOf(b.log);

    // The session's own sign-in works on the same connection afterwards.
    std::string again;
    {
      App::Scope scope(b.app);
      b.backend->loginWithCustomId(kTitle, b.customId, false, [&](const LoginResult& r) { again = r.playerId; },
                                   [](const ServiceError& e) { ADD_FAILURE() << e.message; });
    }
    ASSERT_TRUE(runUntil([&] { return !again.empty(); }));
    EXPECT_EQ(again, b.playerId);
  }
}

TEST_F(SignInAgainTest, ADropOutsideAMatchGoesStraightToTheLostConnectionWithoutSigningInAgain) {
  NetDevice& a = addDevice("a");
  signIn(a, "device-a");
  a.offerSignInAgain(SignInAgain::SameAccount);
  cuttable->cut(0);
  ASSERT_TRUE(runUntil([&] { return a.lines.has("disconnected 1"); }));
  EXPECT_FALSE(a.lines.has("dropped"));
  EXPECT_EQ(a.signInsAgain, 0);
  EXPECT_EQ(a.room->state(), RoomClientState::Disconnected);
}

}  // namespace
}  // namespace td
