// The in-process room binding: answers between frames, several devices meeting in rooms, per-sender event
// order under simulated latency and jitter, racing for the last seat, master hand-over, and devices that go
// away (paused past the background timeout, connection lost, binding destroyed).
#include <gtest/gtest.h>

#include <tuple>

#include "services/devices.h"

namespace td {
namespace {

using testing::DeviceWorld;
using testing::matchRoom;

class RoomBinding : public DeviceWorld {
 protected:
  // Three signed-in devices in room "r": A created it (and is master), then B and C joined in that order.
  std::tuple<testing::Device&, testing::Device&, testing::Device&> threeInARoom() {
    testing::Device& a = addDevice("A");
    testing::Device& b = addDevice("B");
    testing::Device& c = addDevice("C");
    for (auto* d : {&a, &b, &c}) signInToLobby(*d, "guest-" + d->app.name());
    {
      App::Scope s(a.app);
      a.room->createRoom(std::string("r"), matchRoom("k", 4));
    }
    tickAll();
    for (auto* d : {&b, &c}) {
      App::Scope s(d->app);
      d->room->joinRoom("r");
      tickAll();
    }
    tickAll();
    return {a, b, c};
  }
};

TEST_F(RoomBinding, AnswersArriveBetweenFramesNeverInsideTheCall) {
  testing::Device& a = addDevice("A");
  signInToLobby(a, "guest-a");
  App::Scope scope(a.app);
  ASSERT_TRUE(a.room->createRoom(std::string("11112222"), matchRoom("k", 2)));
  EXPECT_TRUE(a.roomLines.lines.empty());
  EXPECT_EQ(a.room->state(), RoomClientState::Joining);
  EXPECT_EQ(a.room->room(), nullptr);
  tickAll();
  EXPECT_EQ(a.roomLines.lines, (std::vector<std::string>{"leftLobby", "createdRoom", "joinedRoom"}));
  ASSERT_NE(a.room->room(), nullptr);
  EXPECT_EQ(a.room->room()->name, "11112222");
  EXPECT_TRUE(a.room->isMasterClient());
  EXPECT_EQ(a.room->localPlayer().actorId, 1);
  EXPECT_EQ(a.room->localPlayer().nickName, a.playerId);
  // Operations that make no sense in the current state are not sent.
  EXPECT_FALSE(a.room->joinLobby());
  EXPECT_FALSE(a.room->joinRoom("other"));
}

TEST_F(RoomBinding, AWrongTokenIsRefusedAtConnect) {
  testing::Device& a = addDevice("A");
  signInToLobby(a, "guest-a");
  testing::Device& b = addDevice("B");
  App::Scope scope(b.app);
  // B presents A's token under its own made-up id, then A's id with a forged token.
  b.room->setAuthValues(AuthValues{"SOMEBODY", {{"Token", a.token}}});
  ASSERT_TRUE(b.room->connect(testing::kGameVersion));
  tickAll();
  EXPECT_EQ(b.roomLines.lines, (std::vector<std::string>{"authFailed", "disconnected 3"}));
  EXPECT_EQ(b.room->state(), RoomClientState::Disconnected);
  b.roomLines.lines.clear();
  App::Scope again(b.app);
  b.room->setAuthValues(AuthValues{a.playerId, {{"Token", "forged"}}});
  ASSERT_TRUE(b.room->connect(testing::kGameVersion));
  tickAll();
  EXPECT_EQ(b.roomLines.lines, (std::vector<std::string>{"authFailed", "disconnected 3"}));
}

TEST_F(RoomBinding, DevicesMeetOnEqualLobbyPropertiesAndShareOneView) {
  testing::Device& a = addDevice("A");
  testing::Device& b = addDevice("B");
  testing::Device& c = addDevice("C");
  for (auto* d : {&a, &b, &c}) signInToLobby(*d, "guest-" + d->app.name());
  {
    App::Scope s(a.app);
    a.room->createRoom(std::nullopt, matchRoom("ClassicFourPlayer100", 4));
  }
  tickAll();
  {
    App::Scope s(b.app);
    b.room->joinRandomRoom({{"m", std::string("ClassicFourPlayer500")}}, 0);  // other stake: no match
  }
  tickAll();
  EXPECT_EQ(b.roomLines.lines.back(), "randomJoinFailed 5");
  EXPECT_TRUE(b.room->insideLobby());
  for (auto* d : {&b, &c}) {
    App::Scope s(d->app);
    d->room->joinRandomRoom({{"m", std::string("ClassicFourPlayer100")}}, 0);
    tickAll();
  }
  tickAll();
  for (auto* d : {&a, &b, &c}) {
    ASSERT_NE(d->room->room(), nullptr) << d->app.name();
    const auto players = d->room->playerList();
    ASSERT_EQ(players.size(), 3u) << d->app.name();
    EXPECT_EQ(players[0].nickName, a.playerId);
    EXPECT_EQ(players[1].nickName, b.playerId);
    EXPECT_EQ(players[2].nickName, c.playerId);
    EXPECT_EQ(d->room->isMasterClient(), d == &a);
    EXPECT_EQ(d->room->otherPlayers().size(), 2u);
  }
  EXPECT_TRUE(a.roomLines.has("playerConnected " + b.playerId));
  EXPECT_TRUE(a.roomLines.has("playerConnected " + c.playerId));
  EXPECT_FALSE(c.roomLines.has("playerConnected " + a.playerId));  // only those entering after it
  EXPECT_EQ(propertyText(c.room->room()->customProperties.at("m")), "ClassicFourPlayer100");
}

// Each sender's events keep their order on every receiver, though senders race each other; no sender ever
// gets its own; and the same seeds give the same arrival order.
TEST_F(RoomBinding, EventOrderPerSenderHoldsUnderLatencyAndJitter) {
  const LinkSimulation link{0.05, 0.2, 7};
  auto arrivalOrder = [&]() -> std::vector<std::string> {
    testing::Device& a = addDevice("A", link);
    testing::Device& b = addDevice("B", link);
    testing::Device& c = addDevice("C", link);
    for (auto* d : {&a, &b, &c}) signInToLobby(*d, "guest-" + d->app.name());
    {
      App::Scope s(a.app);
      a.room->createRoom(std::string("jitter"), matchRoom("k", 4));
    }
    runUntil([&] { return a.room->inRoom(); });
    for (auto* d : {&b, &c}) {
      App::Scope s(d->app);
      d->room->joinRoom("jitter");
    }
    runUntil([&] { return b.room->inRoom() && c.room->inRoom() && a.room->playerList().size() == 3; });
    for (auto* d : {&a, &b, &c}) d->roomLines.events.clear();
    // A and B each send 40 numbered events, a few per frame.
    for (int i = 0; i < 40; ++i) {
      for (auto* d : {&a, &b}) {
        App::Scope s(d->app);
        EXPECT_TRUE(d->room->raiseEvent(50, fmt::format("{};{}", d->app.name(), i)));
      }
      if (i % 3 == 0) tickAll();
    }
    runUntil(
        [&] {
          return c.roomLines.events.size() == 80 && a.roomLines.events.size() == 40 && b.roomLines.events.size() == 40;
        },
        20, "all events");
    const int aId = a.room->localPlayer().actorId;
    const int bId = b.room->localPlayer().actorId;
    for (auto* receiver : {&a, &b, &c}) {
      int nextFromA = 0, nextFromB = 0;
      for (const std::string& line : receiver->roomLines.events) {
        if (line.find(fmt::format("from {}", aId)) != std::string::npos) {
          EXPECT_NE(receiver, &a) << "A received its own event";
          EXPECT_EQ(line, fmt::format("event 50 'A;{}' from {}", nextFromA++, aId)) << receiver->app.name();
        } else {
          EXPECT_NE(receiver, &b) << "B received its own event";
          EXPECT_EQ(line, fmt::format("event 50 'B;{}' from {}", nextFromB++, bId)) << receiver->app.name();
        }
      }
    }
    std::vector<std::string> sendOrder;
    for (int i = 0; i < 40; ++i) {
      sendOrder.push_back(fmt::format("event 50 'A;{}' from {}", i, aId));
      sendOrder.push_back(fmt::format("event 50 'B;{}' from {}", i, bId));
    }
    std::vector<std::string> order = c.roomLines.events;
    EXPECT_NE(order, sendOrder);  // the jitter is real: the two senders race each other at C
    devices.clear();
    services.reset();
    return order;
  };
  // A second run with the same seeds (on the same data folder) gives the same arrival order.
  const auto first = arrivalOrder();
  EXPECT_EQ(arrivalOrder(), first);
}

TEST_F(RoomBinding, TwoDevicesRacingForTheLastSeatGetOneSeat) {
  const LinkSimulation link{0.03, 0.05, 3};
  testing::Device& host = addDevice("H", link);
  testing::Device& x = addDevice("X", link);
  testing::Device& y = addDevice("Y", link);
  for (auto* d : {&host, &x, &y}) signInToLobby(*d, "guest-" + d->app.name());
  {
    App::Scope s(host.app);
    host.room->createRoom(std::string("last-seat"), matchRoom("k", 2));
  }
  runUntil([&] { return host.room->inRoom(); });
  for (auto* d : {&x, &y}) {
    App::Scope s(d->app);
    d->room->joinRoom("last-seat");
  }
  runUntil([&] { return x.room->state() != RoomClientState::Joining && y.room->state() != RoomClientState::Joining; });
  const int seated = (x.room->inRoom() ? 1 : 0) + (y.room->inRoom() ? 1 : 0);
  EXPECT_EQ(seated, 1);
  testing::Device& loser = x.room->inRoom() ? y : x;
  EXPECT_EQ(loser.roomLines.lines.back(), "joinRoomFailed 1");  // RoomFull
  EXPECT_TRUE(loser.room->insideLobby());                       // back where it was
  runUntil([&] { return host.room->playerList().size() == 2; });
}

TEST_F(RoomBinding, MasterPassesOnAndLeavingReturnsToTheMasterServer) {
  auto [a, b, c] = threeInARoom();
  for (auto* d : {&a, &b, &c}) d->roomLines.lines.clear();
  {
    App::Scope s(a.app);
    ASSERT_TRUE(a.room->leaveRoom());
  }
  tickAll();
  EXPECT_EQ(a.roomLines.lines, (std::vector<std::string>{"leftRoom", "connectedToMaster"}));
  EXPECT_EQ(a.room->state(), RoomClientState::ConnectedToMaster);
  EXPECT_EQ(a.room->room(), nullptr);
  for (auto* d : {&b, &c})
    EXPECT_EQ(d->roomLines.lines,
              (std::vector<std::string>{"playerDisconnected " + a.playerId, "masterSwitched " + b.playerId}));
  EXPECT_TRUE(b.room->isMasterClient());
  EXPECT_FALSE(c.room->isMasterClient());
  EXPECT_EQ(c.room->playerList().size(), 2u);
}

TEST_F(RoomBinding, ADevicePausedPastItsBackgroundTimeoutLeavesItsRoom) {
  testing::Device& a = addDevice("A");
  testing::Device& b = addDevice("B");
  for (auto* d : {&a, &b}) signInToLobby(*d, "guest-" + d->app.name());
  {
    App::Scope s(a.app);
    a.room->createRoom(std::string("r"), matchRoom("k", 2));
  }
  tickAll();
  {
    App::Scope s(b.app);
    b.room->joinRoom("r");
    b.room->setBackgroundTimeout(0.2);
  }
  tickAll(2);
  a.roomLines.lines.clear();
  // A short pause is survived.
  b.room->setApplicationPaused(true);
  tickAll(6);
  b.room->setApplicationPaused(false);
  tickAll(30);
  EXPECT_TRUE(a.roomLines.lines.empty());
  EXPECT_TRUE(b.room->inRoom());
  // A long one is not: the others are told, and the paused device hears it was dropped.
  b.room->setApplicationPaused(true);
  tickAll(20);
  EXPECT_EQ(a.roomLines.lines, std::vector<std::string>{"playerDisconnected " + b.playerId});
  EXPECT_EQ(b.roomLines.lines.back(), "disconnected 2");  // BackgroundTimeout
  EXPECT_EQ(b.room->state(), RoomClientState::Disconnected);
  EXPECT_EQ(a.room->playerList().size(), 1u);
  EXPECT_TRUE(a.room->isMasterClient());
}

TEST_F(RoomBinding, ALostConnectionOrADestroyedBindingLeavesTheRoom) {
  auto [a, b, c] = threeInARoom();
  a.roomLines.lines.clear();
  b.room->simulateConnectionLoss();
  tickAll();
  EXPECT_EQ(a.roomLines.lines, std::vector<std::string>{"playerDisconnected " + b.playerId});
  EXPECT_EQ(b.roomLines.lines.back(), "disconnected 1");  // ConnectionLost
  // The device's App goes away altogether (its bindings with it).
  const std::string cId = c.playerId;
  devices.erase(devices.begin() + 2);
  tickAll();
  EXPECT_EQ(a.roomLines.lines.back(), "playerDisconnected " + cId);
  EXPECT_EQ(services->roomHub().roomSnapshot("r")->players.size(), 1u);
}

}  // namespace
}  // namespace td
