// The in-process chat binding: connect with the room-service token, presence between devices, invitations
// as private messages with the authenticated sender, and reconnecting with a new client.
#include <gtest/gtest.h>

#include "services/devices.h"

namespace td {
namespace {

using testing::DeviceWorld;

// Runs the chat binding between two devices that have already signed in to the lobby, since chat
// authenticates with the player id and token obtained there. Calls are made in a device's scope,
// ticks carry them through the shared hub, and results are read from the recorded chat lines.
class ChatBinding : public DeviceWorld {
 protected:
  // Needs signInToLobby first, which fills playerId and token. A true result from connect only
  // means the attempt began, so this ticks until canChat holds.
  void chatIn(testing::Device& d) {
    App::Scope s(d.app);
    ASSERT_TRUE(d.chat->connect(testing::kAppId, testing::kGameVersion,
                                AuthValues{d.playerId, {{"username", d.playerId}, {"Token", d.token}}}));
    runUntil([&] { return d.chat->canChat(); }, 10, "chat");
  }
};

TEST_F(ChatBinding, PresenceAndInvitationsTravelBetweenDevices) {
  testing::Device& a = addDevice("A");
  testing::Device& b = addDevice("B");
  signInToLobby(a, "guest-a");
  signInToLobby(b, "guest-b");
  chatIn(a);
  chatIn(b);
  {
    App::Scope s(a.app);
    ASSERT_TRUE(a.chat->subscribe({"invitationsChannel"}));
    ASSERT_TRUE(a.chat->addFriends({b.playerId}));
  }
  tickAll();
  EXPECT_TRUE(a.chatLines.has("subscribed invitationsChannel"));
  {
    App::Scope s(b.app);
    ASSERT_TRUE(b.chat->setOnlineStatus(2));
  }
  // Devices tick in the order they were added, A before B, so a second frame gives A a turn after
  // B's.
  tickAll(2);
  EXPECT_TRUE(a.chatLines.has(fmt::format("status {} 2", b.playerId)));
  {
    App::Scope s(b.app);
    ASSERT_TRUE(b.chat->sendPrivateMessage(a.playerId, "INVITE_TO_PLAY_PRIVATE;Bea;1000;12345678"));
  }
  tickAll(2);
  const std::string line = fmt::format("private {} 'INVITE_TO_PLAY_PRIVATE;Bea;1000;12345678'", b.playerId);
  EXPECT_TRUE(a.chatLines.has(line));
  EXPECT_TRUE(b.chatLines.has(line));  // the sender's own copy
  b.chat->simulateConnectionLoss();
  tickAll(2);
  EXPECT_EQ(a.chatLines.lines.back(), fmt::format("status {} 0", b.playerId));
  EXPECT_EQ(b.chatLines.lines.back(), "disconnected");
  EXPECT_FALSE(b.chat->canChat());
}

TEST_F(ChatBinding, ConnectAgainStartsANewClientAndATokenOfAnotherPlayerIsRefused) {
  testing::Device& a = addDevice("A");
  testing::Device& b = addDevice("B");
  signInToLobby(a, "guest-a");
  signInToLobby(b, "guest-b");
  chatIn(a);
  chatIn(a);  // again: the old connection is left behind
  // Only A has connected to chat here, so a count of 1 shows that its second connect replaced the
  // first connection.
  EXPECT_EQ(services->chatHub().connectionCount(), 1u);
  App::Scope s(b.app);
  // B's id with A's token: connect still returns true, and the refusal arrives during the ticks as
  // a disconnect.
  ASSERT_TRUE(b.chat->connect(testing::kAppId, testing::kGameVersion, AuthValues{b.playerId, {{"Token", a.token}}}));
  tickAll(2);
  EXPECT_FALSE(b.chat->canChat());
  EXPECT_EQ(b.chatLines.lines.back(), "disconnected");
  EXPECT_FALSE(b.chat->sendPrivateMessage(a.playerId, "hello"));
}

}  // namespace
}  // namespace td
