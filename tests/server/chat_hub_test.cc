// The chat hub: authentication, presence pushed to registered watchers only, private messages carrying the
// authenticated sender, and bounds.
#include "server/chat_hub.h"

#include <gtest/gtest.h>

#include "server/recording_listeners.h"
#include "server/backend_fixtures.h"

namespace td {
namespace {

using testing::RecordingChatListener;

// Drives a ChatHub directly through recording listeners and checks both its return values and the
// exact lines a listener received. A test opens connections with connect(), acts on the hub by
// connection id, then calls take(), which hands over the recorded lines and empties the record.
// Order therefore matters: lines a test does not care about are drained before the step it
// measures. GoogleTest builds a new fixture for each test, so no connection or status carries
// over.
class ChatHubTest : public ::testing::Test {
 protected:
  struct Client {
    RecordingChatListener listener;
    ChatConnectionId id = 0;
  };
  // Calling this twice with one name gives two connections of the same user. The returned
  // reference survives later calls because the vector holds pointers, so a Client does not move
  // when the vector grows.
  Client& connect(const std::string& user) {
    auto c = std::make_unique<Client>();
    c->id = hub.connect(c->listener, testing::kAppId, "1.0",
                        AuthValues{user, {{"username", user}, {"Token", "T-" + user}}});
    EXPECT_NE(c->id, 0u);
    // Drops the lines produced by connecting, so that the test starts from an empty record.
    c->listener.take();
    clients.push_back(std::move(c));
    return *clients.back();
  }
  // Declared before the hub, which is built from it and is therefore destroyed before it.
  testing::FixedTokens tokens;
  ChatHub hub{tokens};
  std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(ChatHubTest, ConnectNeedsTheTokenOfThatUser) {
  RecordingChatListener good, forged, missing;
  const ChatConnectionId id = hub.connect(good, testing::kAppId, "1.0", {"U1", {{"Token", "T-U1"}}});
  EXPECT_NE(id, 0u);
  EXPECT_EQ(good.lines(), (std::vector<std::string>{"state 2", "connected"}));
  // The token is well formed but belongs to U2, so the claimed user U1 gets id 0 instead of a
  // connection.
  EXPECT_EQ(hub.connect(forged, testing::kAppId, "1.0", {"U1", {{"Token", "T-U2"}}}), 0u);
  EXPECT_EQ(forged.lines(), (std::vector<std::string>{"state 0", "disconnected 3"}));
  EXPECT_EQ(hub.connect(missing, testing::kAppId, "1.0", {"U1", {}}), 0u);
  EXPECT_EQ(hub.connectionCount(), 1u);
}

TEST_F(ChatHubTest, ATokenOpensTheChatOfItsOwnApplicationOnly) {
  RecordingChatListener own, other;
  // This token names its application after the @, so the same values pass for one application id
  // and fail for another.
  const AuthValues auth{"U1", {{"Token", fmt::format("T-U1@{}", testing::kAppId)}}};
  EXPECT_NE(hub.connect(own, testing::kAppId, "1.0", auth), 0u);
  EXPECT_EQ(hub.connect(other, "11111111-2222-3333-4444-555555555555", "1.0", auth), 0u);
  EXPECT_EQ(other.lines(), (std::vector<std::string>{"state 0", "disconnected 3"}));
  EXPECT_EQ(hub.connectionCount(), 1u);
}

TEST_F(ChatHubTest, SubscribeAnswersPerChannel) {
  Client& a = connect("A");
  // The call succeeds as a whole although the 100-character name is refused; the refusal shows up
  // as false for that channel.
  ASSERT_TRUE(hub.subscribe(a.id, {"invitationsChannel", std::string(100, 'c')}).ok());
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{
                                   fmt::format("subscribed invitationsChannel=true {}=false", std::string(100, 'c'))});
}

TEST_F(ChatHubTest, StatusGoesOnlyToConnectionsThatRegisteredTheUser) {
  Client& watcher = connect("W");
  Client& bystander = connect("X");
  ASSERT_TRUE(hub.addFriends(watcher.id, {"F"}).ok());
  EXPECT_TRUE(watcher.listener.take().empty());  // F is not connected: nothing to report yet
  Client& f = connect("F");
  ASSERT_TRUE(hub.setOnlineStatus(f.id, 2).ok());
  // Exactly one line is expected, so F's connecting reported nothing by itself; setting the status
  // did.
  EXPECT_EQ(watcher.listener.take(), std::vector<std::string>{"status F 2"});
  ASSERT_TRUE(hub.setOnlineStatus(f.id, 6, std::string("in a match")).ok());
  EXPECT_EQ(watcher.listener.take(), std::vector<std::string>{"status F 6 'in a match'"});
  EXPECT_TRUE(bystander.listener.take().empty());

  // Registering a user who is online reports the status at once.
  ASSERT_TRUE(hub.addFriends(bystander.id, {"F", "W"}).ok());
  // W is online too but has set no status, so registering it adds no line.
  EXPECT_EQ(bystander.listener.take(), std::vector<std::string>{"status F 6 'in a match'"});

  // Invisible looks offline; leaving reports offline; an unregistered watcher hears nothing more.
  ASSERT_TRUE(hub.setOnlineStatus(f.id, 1).ok());
  EXPECT_EQ(watcher.listener.take(), std::vector<std::string>{"status F 0"});
  ASSERT_TRUE(hub.setOnlineStatus(f.id, 2).ok());
  // Removes the report of status 2, so the 0 expected below can only come from the disconnect.
  watcher.listener.take();
  ASSERT_TRUE(hub.removeFriends(bystander.id, {"F"}).ok());
  bystander.listener.take();
  hub.disconnect(f.id, DisconnectCause::ConnectionLost);
  EXPECT_EQ(watcher.listener.take(), std::vector<std::string>{"status F 0"});
  EXPECT_TRUE(bystander.listener.take().empty());
  EXPECT_FALSE(hub.setOnlineStatus(watcher.id, 7).ok());
}

TEST_F(ChatHubTest, AUserStaysOnlineUntilItsLastConnectionLeaves) {
  Client& watcher = connect("W");
  ASSERT_TRUE(hub.addFriends(watcher.id, {"F"}).ok());
  Client& phone = connect("F");
  Client& tablet = connect("F");
  // The status is set through the phone alone, yet it must outlive that connection while the
  // tablet remains.
  ASSERT_TRUE(hub.setOnlineStatus(phone.id, 2).ok());
  watcher.listener.take();
  hub.disconnect(phone.id, DisconnectCause::ClientDisconnect);
  EXPECT_TRUE(watcher.listener.take().empty());
  hub.disconnect(tablet.id, DisconnectCause::ClientDisconnect);
  EXPECT_EQ(watcher.listener.take(), std::vector<std::string>{"status F 0"});
}

TEST_F(ChatHubTest, PrivateMessagesCarryTheAuthenticatedSender) {
  Client& a = connect("A");
  Client& b = connect("B");
  const std::string invite = "INVITE_TO_PLAY_PRIVATE;Ann;1000;12345678";
  ASSERT_TRUE(hub.sendPrivateMessage(a.id, "B", invite).ok());
  const std::string line = "private from A '" + invite + "' on A:B";
  EXPECT_EQ(b.listener.take(), std::vector<std::string>{line});
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{line});  // the sender's copy, which the game ignores
  // To somebody not connected: only the sender's copy.
  ASSERT_TRUE(hub.sendPrivateMessage(b.id, "C", "hello").ok());
  EXPECT_EQ(b.listener.take(), std::vector<std::string>{"private from B 'hello' on B:C"});
  // The name does not depend on who writes first, so both directions of a conversation share one
  // channel.
  EXPECT_EQ(ChatHub::privateChannelName("B", "A"), ChatHub::privateChannelName("A", "B"));
  EXPECT_FALSE(hub.sendPrivateMessage(a.id, "B", std::string(3000, 'x')).ok());
  EXPECT_FALSE(hub.sendPrivateMessage(a.id, "B", "").ok());
  EXPECT_FALSE(hub.sendPrivateMessage(a.id, "", "hi").ok());
  // The earlier take() emptied b's record, so this shows that none of the three refused messages
  // was delivered.
  EXPECT_TRUE(b.listener.take().empty());
}

}  // namespace
}  // namespace td
