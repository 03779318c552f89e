// The server's protocol front without a socket: what a raw client sends, table by table, and what it gets
// back. Bad input gets a clear error for that session only; the session, and every other, goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "contract/protocol.h"
#include "server/backend_fixtures.h"
#include "server/hosted_services.h"
#include "server/net/backend_workers.h"
#include "server/net/client_session.h"
#include "server/net/server_metrics.h"

namespace td {
namespace {

// One raw client: what it sends goes in as text, what the session writes is kept, parsed.
class RawClient {
 public:
  // Wires the session's output to this object in place of a socket: written text is parsed and
  // queued, a close is recorded, and the third callback is ignored. The callbacks capture this, so
  // the client has to stay at one address for as long as the session may write.
  RawClient(HostedServices& services, BackendWorkers& workers, ServerMetrics& metrics, const std::string& peer) {
    ClientSession::Output out{[this](std::string text) {
                                // The lock allows the session to write from a different thread
                                // than the one blocked in waitFor().
                                std::lock_guard lock(mutex_);
                                received_.push_back(Json::parse(text));
                                changed_.notify_all();
                                return true;
                              },
                              [this](uint16_t code, std::string reason) {
                                // Recording a close wakes no waiter. Tests wait for the message
                                // that goes with it and then read closeCode().
                                std::lock_guard lock(mutex_);
                                closeCode_ = code;
                                closeReason_ = reason;
                              },
                              [](const std::string&) {}};
    session_ = std::make_shared<ClientSession>(services, workers, metrics, peer, out);
  }
  // Tells the session that its socket is gone. This runs in the destructor body, while the mutex
  // and the queue still exist for anything written during the call.
  ~RawClient() { session_->closed(); }

  // Passes the text on unchecked, which lets a test send broken JSON that the Json overload could
  // not produce.
  void send(const std::string& text) { session_->onText(text); }
  void send(const Json& message) { send(message.dump()); }
  void hello() { send(Json{{"type", "hello"}, {"protocol", protocol::kVersion}}); }

  // The first message received from now on for which `match` holds; fails the test after 10 s.
  Json waitFor(const std::function<bool(const Json&)>& match) {
    std::unique_lock lock(mutex_);
    // The deadline is fixed once, so a stream of messages that do not match cannot stretch the
    // wait beyond 10 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      // The scan begins at the first message not yet consumed, including those that arrived before
      // this call, so a reply written during send() is not missed. Unconsumed messages are
      // examined again after each wake-up, so match should have no side effects.
      for (std::size_t i = seen_; i < received_.size(); ++i)
        if (match(received_[i])) {
          // Consumes the match and everything before it. With an error and then an answer queued,
          // waiting for the answer moves seen_ past both, and a later wait for that error would
          // time out. Tests must therefore wait in the order the messages arrive.
          seen_ = i + 1;
          return received_[i];
        }
      // Waiting releases the mutex, which lets the output callbacks add messages. A timeout marks
      // the test as failed but does not stop it, so the caller continues with a null Json.
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
        ADD_FAILURE() << "no matching message; last: " << (received_.empty() ? "none" : received_.back().dump());
        return Json();
      }
    }
  }
  Json waitType(const std::string& type) {
    return waitFor([&](const Json& m) { return m.value("type", "") == type; });
  }
  // Sends one call and blocks until the answer with the same id arrives, passing over other
  // messages on the way. Ids should differ within a client: signIn() uses 1 and tokenFor() uses 2,
  // so tests number their own calls from 3.
  Json call(int id, const std::string& op, Json args) {
    send(Json{{"type", "call"}, {"id", id}, {"op", op}, {"args", std::move(args)}});
    return waitFor([&](const Json& m) { return m.value("type", "") == "answer" && m.value("id", -1) == id; });
  }
  std::optional<uint16_t> closeCode() {
    std::lock_guard lock(mutex_);
    return closeCode_;
  }

 private:
  std::shared_ptr<ClientSession> session_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Json> received_;
  // Index of the first message in received_ that no wait has consumed; it only moves forward.
  std::size_t seen_ = 0;
  std::optional<uint16_t> closeCode_;
  std::string closeReason_;
};

class ClientSessionTest : public ::testing::Test {
 protected:
  // The services are created in the body because their settings need the path of the temporary
  // directory. Members are destroyed in reverse order, so the directory outlives the services that
  // use it.
  ClientSessionTest() {
    HostedServicesSettings s;
    s.dataDir = dir.path();
    s.backend = testing::testBackendSettings();
    services = std::make_unique<HostedServices>(s);
  }
  // A client signed in as a new guest; returns its player id.
  std::string signIn(RawClient& c, const std::string& customId) {
    c.hello();
    c.waitType("welcome");
    // The last argument is true because the guest is new; the sign-out test passes false to get
    // back to an account that already exists.
    Json a = c.call(1, "loginWithCustomId", {testing::kTitle, customId, true});
    EXPECT_FALSE(a.contains("error")) << a.dump();
    EXPECT_FALSE(a["value"].contains("sessionTicket")) << "the ticket stays on the server";
    return a["value"].value("playerId", "");
  }
  std::string tokenFor(RawClient& c) {
    // Needs a client that has signed in. If the answer carries no value, get() throws on the null
    // and the test fails here, not later with an empty token.
    return c.call(2, "getRoomServiceToken", {testing::kAppId})["value"].get<std::string>();
  }

  testing::TempDir dir;
  std::unique_ptr<HostedServices> services;
  BackendWorkers workers{2};
  ServerMetrics metrics;
};

TEST_F(ClientSessionTest, HelloComesFirstAndNamesTheProtocol) {
  struct Case {
    const char* name;
    Json first;
    const char* errorCode;
  } cases[] = {
      {"another message first", Json{{"type", "call"}, {"id", 1}, {"op", "getUserData"}, {"args", {"x"}}},
       "hello_first"},
      {"another version", Json{{"type", "hello"}, {"protocol", protocol::kVersion + 1}}, "unsupported_protocol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own client, because a wrong first message closes the session.
    RawClient client(*services, workers, metrics, c.name);
    client.send(c.first);
    Json e = client.waitType("error");
    EXPECT_EQ(e.value("code", ""), c.errorCode);
    // 1002 is the WebSocket close code for a protocol error.
    EXPECT_EQ(client.closeCode(), std::optional<uint16_t>(1002));
  }
  RawClient ok(*services, workers, metrics, "ok");
  ok.hello();
  EXPECT_EQ(ok.waitType("welcome").value("protocol", 0), protocol::kVersion);
}

TEST_F(ClientSessionTest, BadInputIsRefusedWithAClearErrorAndTheSessionGoesOn) {
  RawClient bad(*services, workers, metrics, "bad");
  RawClient other(*services, workers, metrics, "other");
  // Signed in before the bad input starts, so that the check at the end shows an established
  // session surviving it.
  const std::string otherId = signIn(other, "guest-other");
  bad.hello();
  bad.waitType("welcome");
  struct Case {
    const char* name;
    std::string text;
    const char* errorCode;
  } cases[] = {
      {"not JSON", "{\"type\": \"call\", ", "bad_json"},
      {"not an object", "[1, 2, 3]", "bad_message"},
      {"no type", R"({"id": 4})", "bad_message"},
      {"unknown message type", R"({"type": "teleport"})", "unknown_type"},
      {"unknown operation", R"({"type": "call", "id": 5, "op": "grantCoins", "args": []})", "unknown_operation"},
      {"wrong field types", R"({"type": "call", "id": 6, "op": "loginWithCustomId", "args": ["AB12C", 7, "yes"]})",
       "bad_arguments"},
      {"too few arguments", R"({"type": "call", "id": 7, "op": "loginWithEmail", "args": ["AB12C"]})",
       "bad_arguments"},
      {"an id that is not a number", R"({"type": "call", "id": "x", "op": "getUserData", "args": ["a"]})",
       "bad_message"},
      {"a call before signing in", R"({"type": "call", "id": 8, "op": "getUserData", "args": ["a"]})",
       "not_signed_in"},
      {"a room verb before signing in", R"({"type": "room", "verb": "joinLobby", "args": []})", "not_signed_in"},
      {"a chat verb before signing in", R"({"type": "chat", "verb": "subscribe", "args": [["a"]]})",
       "not_signed_in"},
  };
  // The cases share one session, so each one also shows that the refusal before it left the
  // session usable. This session has not signed in, yet an unknown operation is reported as
  // unknown_operation and not as not_signed_in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bad.send(c.text);
    EXPECT_EQ(bad.waitType("error").value("code", ""), c.errorCode);
    EXPECT_FALSE(bad.closeCode().has_value()) << "only this message is refused";
  }
  // A refused call is also answered, so the caller's callback ends.
  bad.send(std::string(R"({"type": "call", "id": 9, "op": "updateUserData", "args": [{"Coins": "1"}, 0]})"));
  Json answer = bad.waitType("answer");
  // Inside an answer the error code is a ServiceErrorCode number, whereas error messages carry a
  // text code.
  EXPECT_EQ(answer["error"].value("code", -1), static_cast<int>(ServiceErrorCode::NotAuthenticated));
  // The other session was never disturbed, and this one still signs in.
  EXPECT_EQ(other.call(3, "getUserData", {otherId}).count("value"), 1u);
  Json login = bad.call(12, "loginWithCustomId", {testing::kTitle, "guest-bad", true});
  EXPECT_FALSE(login["value"].value("playerId", "").empty()) << login.dump();
}

TEST_F(ClientSessionTest, ASessionActsOnlyForItsOwnPlayer) {
  RawClient a(*services, workers, metrics, "a");
  RawClient b(*services, workers, metrics, "b");
  const std::string aId = signIn(a, "guest-a");
  const std::string bId = signIn(b, "guest-b");
  // This is b's genuine token, so the refusals below rest on whose session is asking and not on a
  // bad token.
  const std::string bToken = tokenFor(b);

  // Connecting to the room or chat service as another player is refused before any hub sees it.
  Json auth{{"userId", bId}, {"parameters", {{"username", bId}, {"Token", bToken}}}};
  a.send(Json{{"type", "room"}, {"verb", "connect"}, {"args", {auth, "1.0"}}});
  EXPECT_EQ(a.waitType("error").value("code", ""), "forbidden");
  // The chat verb takes the application id first and the credentials last, while the room verb
  // starts with the credentials.
  a.send(Json{{"type", "chat"}, {"verb", "connect"}, {"args", {"app", "1.0", auth}}});
  EXPECT_EQ(a.waitType("error").value("code", ""), "forbidden");
  EXPECT_EQ(services->roomHub().connectionCount(), 0u);

  // Writes act for the session's account: a's record changes, b's does not.
  Json w = a.call(10, "updateUserData", {{{"Coins", "777"}}, 0});
  EXPECT_FALSE(w.contains("error")) << w.dump();
  // Read through b's session on purpose: a session may read another player's record, and it sees
  // the value a wrote.
  EXPECT_EQ(b.call(11, "getUserData", {aId})["value"]["Coins"].value("value", ""), "777");

  // A room event outside a room is refused by the hub, reported to that session.
  const std::string aToken = tokenFor(a);
  Json own{{"userId", aId}, {"parameters", {{"username", aId}, {"Token", aToken}}}};
  a.send(Json{{"type", "room"}, {"verb", "connect"}, {"args", {own, "1.0"}}});
  // Without this wait the event could be sent before the room connection is ready, and the refusal
  // would not show what happens outside a room.
  a.waitFor([](const Json& m) { return m.value("event", "") == "onConnectedToMaster"; });
  a.send(Json{{"type", "room"}, {"verb", "raiseEvent"}, {"args", {50, "6"}}});
  // A refused message names the verb that was turned down, unlike an error message, which carries
  // a code.
  Json refused = a.waitType("refused");
  EXPECT_EQ(refused.value("verb", ""), "raiseEvent");
  // 300 is above 255, the largest byte, so it fails as a malformed message instead of coming back
  // as refused.
  a.send(Json{{"type", "room"}, {"verb", "raiseEvent"}, {"args", {300, "6"}}});
  EXPECT_EQ(a.waitType("error").value("code", ""), "bad_message") << "an event code is a byte";
}

TEST_F(ClientSessionTest, TwoClientsMeetInARoomAndTheLeaverIsAnnounced) {
  // Held by pointer so that the test can destroy this client midway while b stays connected.
  auto a = std::make_unique<RawClient>(*services, workers, metrics, "a");
  RawClient b(*services, workers, metrics, "b");
  const std::string aId = signIn(*a, "guest-a");
  const std::string bId = signIn(b, "guest-b");
  // Connects a signed-in client under its own player id, and returns only once the room service
  // has confirmed it, so that the verbs that follow find a connection.
  auto connect = [&](RawClient& c, const std::string& id) {
    const std::string token = tokenFor(c);
    c.send(Json{{"type", "room"},
                {"verb", "connect"},
                {"args", {Json{{"userId", id}, {"parameters", {{"username", id}, {"Token", token}}}}, "1.0"}}});
    c.waitFor([](const Json& m) { return m.value("event", "") == "onConnectedToMaster"; });
  };
  connect(*a, aId);
  connect(b, bId);
  RoomOptions options;
  options.maxPlayers = 2;
  a->send(Json{{"type", "room"}, {"verb", "createRoom"}, {"args", {"table", toWire(options)}}});
  // The room has to exist before b asks to join it by name.
  a->waitFor([](const Json& m) { return m.value("event", "") == "onJoinedRoom"; });
  b.send(Json{{"type", "room"}, {"verb", "joinRoom"}, {"args", {"table"}}});
  Json joined = b.waitFor([](const Json& m) { return m.value("event", "") == "onJoinedRoom"; });
  // The player list sent to the joiner already includes the joiner, so it holds a and b.
  EXPECT_EQ(joined["args"][0]["players"].size(), 2u);
  b.send(Json{{"type", "room"}, {"verb", "raiseEvent"}, {"args", {172, 3}}});
  Json event = a->waitFor([](const Json& m) { return m.value("event", "") == "onEvent"; });
  // b sent 172 and 3; the trailing 2 was added on the way and fits b being the second player to
  // enter.
  EXPECT_EQ(event["args"], Json::array({172, 3, 2}));
  a.reset();  // the socket went away
  Json left = b.waitFor([](const Json& m) { return m.value("event", "") == "onPlayerDisconnected"; });
  EXPECT_EQ(left["args"][0].value("userId", ""), aId);
}

// A sign-out over the wire ends the socket's session and its room connection, and the socket takes a new
// login afterwards.
TEST_F(ClientSessionTest, ASignOutEndsTheSocketsSessionAndItsRoomConnection) {
  RawClient a(*services, workers, metrics, "a");
  const std::string aId = signIn(a, "guest-a");
  const std::string token = tokenFor(a);
  a.send(Json{{"type", "room"},
              {"verb", "connect"},
              {"args", {Json{{"userId", aId}, {"parameters", {{"username", aId}, {"Token", token}}}}, "1.0"}}});
  a.waitFor([](const Json& m) { return m.value("event", "") == "onConnectedToMaster"; });
  // Establishes that there is a connection to lose; without it the zero expected after the
  // sign-out would prove nothing.
  ASSERT_EQ(services->roomHub().connectionCount(), 1u);

  // The empty array is spelled out because empty braces would make a null Json instead of an empty
  // argument list.
  Json out = a.call(20, "signOut", Json::array());
  EXPECT_FALSE(out.contains("error")) << out.dump();
  EXPECT_EQ(services->roomHub().connectionCount(), 0u);  // ended before the answer was written
  // The socket still answers after the sign-out, but calls that need an account are refused again.
  EXPECT_EQ(a.call(21, "getUserData", {aId})["error"].value("code", -1),
            static_cast<int>(ServiceErrorCode::NotAuthenticated));
  // The token was issued before the sign-out, which ends its validity as well as the connection
  // opened with it.
  EXPECT_FALSE(services->backend().verifyAccessToken(aId, token, testing::kAppId));
  Json again = a.call(22, "loginWithCustomId", {testing::kTitle, "guest-a", false});
  // The same custom id leads back to the same player, so the sign-out ended the session and not
  // the account.
  EXPECT_EQ(again["value"].value("playerId", ""), aId) << again.dump();
  EXPECT_FALSE(a.call(23, "getUserData", {aId}).contains("error"));
}

}  // namespace
}  // namespace td
