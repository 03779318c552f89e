// tumbledash-server's front over real sockets: raw WebSocket clients send what a broken or hostile client
// would, while two other players keep a room going. Each bad input gets a clear error or a closed socket for
// that session only; the room's events keep flowing, in order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "contract/protocol.h"
#include "net_test_support.h"
#include "online/test_identity_provider.h"
#include "server/hosted_services.h"
#include "server/id_token_verifier.h"
#include "server/net/service_front.h"
#include "server/password_hasher.h"
#include "test_support.h"

namespace td {
namespace {

using nlohmann::json;

using td::testing::kAppId;
using td::testing::kTitle;

// A client that speaks the protocol by hand over a real socket.
class ProtocolClient {
 public:
  explicit ProtocolClient(uint16_t port) : c_(testing::RecordingClient::plain(port)) { c_.start(); }

  void send(const json& m) { c_.send(m.dump()); }
  void sendText(std::string text) { c_.send(std::move(text)); }
  testing::RecordingClient& raw() { return c_; }

  // The first message not yet looked at for which `match` holds; nullopt when none came (or the socket closed).
  std::optional<json> waitFor(const std::function<bool(const json&)>& match) {
    std::optional<json> found;
    testing::waitUntil([&] {
      const auto all = c_.messages();
      for (std::size_t i = seen_; i < all.size(); ++i) {
        json m = json::parse(all[i], nullptr, false);
        if (match(m)) {
          seen_ = i + 1;
          found = m;
          return true;
        }
      }
      return c_.isClosed();
    });
    return found;
  }
  std::optional<json> waitEvent(const std::string& event) {
    return waitFor([&](const json& m) { return m.value("event", "") == event; });
  }
  std::optional<json> waitError() {
    return waitFor([](const json& m) { return m.value("type", "") == "error"; });
  }
  json call(int id, const std::string& op, json args) {
    send({{"type", "call"}, {"id", id}, {"op", op}, {"args", std::move(args)}});
    auto a = waitFor([&](const json& m) { return m.value("type", "") == "answer" && m.value("id", -1) == id; });
    return a ? *a : json();
  }
  void hello() { send({{"type", "hello"}, {"protocol", protocol::kVersion}}); }
  // hello, a guest login, a room token and a room connection; returns the player id.
  std::string signInAndConnect(const std::string& customId) {
    hello();
    const std::string id = call(1, "loginWithCustomId", {kTitle, customId, true})["value"]["playerId"];
    const std::string token = call(2, "getRoomServiceToken", {kAppId})["value"];
    send({{"type", "room"},
          {"verb", "connect"},
          {"args", {json{{"userId", id}, {"parameters", {{"username", id}, {"Token", token}}}}, "1.0"}}});
    EXPECT_TRUE(waitEvent("onConnectedToMaster")) << customId;
    token_ = token;
    return id;
  }
  const std::string& token() const { return token_; }

 private:
  testing::RecordingClient c_;
  std::size_t seen_ = 0;
  std::string token_;
};

class ServiceFrontTest : public ::testing::Test {
 protected:
  ServiceFrontTest() {
    HostedServicesSettings s;
    s.dataDir = dir.path().string();
    s.backend.titleId = kTitle;
    s.backend.roomAppId = kAppId;
    s.backend.passwordHash = PasswordHashSettings::minimum();
    services = std::make_unique<HostedServices>(s);
    front = std::make_unique<ServiceFront>(*services, 2, [](const std::string&) {});
    WebSocketServerSettings ws;
    ws.port = 0;
    ws.maxFrameBytes = 4096;
    ws.maxMessagesPerSecond = 200;
    server = std::make_unique<WebSocketServer>(ws, *front);
    server->start();
  }
  ~ServiceFrontTest() override { server->stop(); }

  testing::TempDir dir;
  std::unique_ptr<HostedServices> services;
  std::unique_ptr<ServiceFront> front;
  std::unique_ptr<WebSocketServer> server;
};

TEST_F(ServiceFrontTest, BadClientsAreRefusedWhileARoomPlaysOn) {
  // Two players in a room of two, exchanging events throughout.
  ProtocolClient a(server->port()), b(server->port());
  const std::string aId = a.signInAndConnect("guest-a");
  b.signInAndConnect("guest-b");
  a.send({{"type", "room"}, {"verb", "createRoom"}, {"args", {"table", {{"maxPlayers", 2}, {"isOpen", true},
          {"isVisible", true}, {"customProperties", json::object()}, {"lobbyProperties", json::array()}}}}});
  ASSERT_TRUE(a.waitEvent("onJoinedRoom"));
  b.send({{"type", "room"}, {"verb", "joinRoom"}, {"args", {"table"}}});
  ASSERT_TRUE(b.waitEvent("onJoinedRoom"));
  int sent = 0;
  auto exchange = [&] {
    ++sent;
    a.send({{"type", "room"}, {"verb", "raiseEvent"}, {"args", {172, sent}}});
    auto e = b.waitEvent("onEvent");
    ASSERT_TRUE(e) << "event " << sent;
    EXPECT_EQ((*e)["args"][1], sent) << "in order, none lost";
  };
  exchange();

  struct Case {
    const char* name;
    std::function<void(ProtocolClient&)> act;
    const char* errorCode;  // the error answered, or null when the socket must close
    const char* closeReason;
  };
  const std::string big(5000, 'x');
  const Case cases[] = {
      {"not JSON", [](ProtocolClient& c) { c.hello(); c.sendText("{not json"); }, "bad_json", nullptr},
      {"a frame over the limit", [&](ProtocolClient& c) { c.sendText(R"({"type":"hello","pad":")" + big + "\"}"); },
       nullptr, "1009"},
      {"an unknown operation",
       [](ProtocolClient& c) {
         c.hello();
         c.send({{"type", "call"}, {"id", 9}, {"op", "setCoins"}, {"args", {1}}});
       },
       "unknown_operation", nullptr},
      {"an operation before signing in",
       [](ProtocolClient& c) {
         c.hello();
         c.send({{"type", "call"}, {"id", 9}, {"op", "getUserData"}, {"args", {"x"}}});
       },
       "not_signed_in", nullptr},
      {"wrong field types",
       [](ProtocolClient& c) {
         c.hello();
         c.send({{"type", "call"}, {"id", 9}, {"op", "loginWithEmail"}, {"args", {1, 2, 3}}});
       },
       "bad_arguments", nullptr},
      {"an event for a room the session is not in",
       [](ProtocolClient& c) {
         c.signInAndConnect("guest-outsider");
         c.send({{"type", "room"}, {"verb", "raiseEvent"}, {"args", {50, "6"}}});
       },
       "refused", nullptr},
      {"another player's id",
       [&](ProtocolClient& c) {
         c.hello();
         c.call(1, "loginWithCustomId", {kTitle, "guest-impostor", true});
         const std::string token = c.call(2, "getRoomServiceToken", {kAppId})["value"];
         c.send({{"type", "room"},
                 {"verb", "connect"},
                 {"args", {json{{"userId", aId}, {"parameters", {{"username", aId}, {"Token", token}}}}, "1.0"}}});
       },
       "forbidden", nullptr},
      {"a flood over the rate limit",
       [](ProtocolClient& c) {
         c.hello();
         // Messages the server answers with nothing, so only the rate limit can end the session.
         for (int i = 0; i < 1000; ++i) c.sendText(R"({"type":"room","verb":"disconnect","args":[0]})");
       },
       nullptr, "1008 message rate limit exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolClient bad(server->port());
    c.act(bad);
    if (c.errorCode) {
      auto m = bad.waitFor([&](const json& m) {
        return m.value("type", "") == c.errorCode || (m.value("type", "") == "error" && m.value("code", "") == c.errorCode);
      });
      EXPECT_TRUE(m) << "expected " << c.errorCode;
      EXPECT_FALSE(bad.raw().isClosed()) << bad.raw().closeReason();
    } else {
      ASSERT_TRUE(bad.raw().waitClosed());
      EXPECT_NE(bad.raw().closeReason().find(c.closeReason), std::string::npos) << bad.raw().closeReason();
    }
    exchange();  // the room never noticed
  }
  const auto room = services->roomHub().roomSnapshot("table");
  ASSERT_TRUE(room);
  EXPECT_EQ(room->players.size(), 2u);
}

// The social login over the network: the server's backend checks the provider's signed ID token (fetching
// the provider's keys on its worker threads), so the same provider account is the same player on every socket,
// and a token the provider did not issue for this game opens nothing.
TEST(ServiceFrontSocialLogin, OnlyTheProvidersTokensForThisGameOpenAnAccount) {
  testing::TestIdentityProvider provider("desktop-game");
  SystemServiceClock clock;
  IdTokenVerifier verifier(IdTokenVerifierSettings{provider.issuer(), "desktop-game"}, clock,
                           httpGetBody);
  testing::TempDir dir;
  HostedServicesSettings s;
  s.dataDir = dir.path().string();
  s.backend.passwordHash = PasswordHashSettings::minimum();
  s.social = &verifier;
  HostedServices services(s);
  ServiceFront front(services, 2, [](const std::string&) {});
  WebSocketServerSettings ws;
  ws.port = 0;
  WebSocketServer server(ws, front);
  server.start();

  const std::string good = provider.key().sign(provider.claimsFor("cai-sub"));
  nlohmann::json foreign = provider.claimsFor("cai-sub");
  foreign["aud"] = "another-game";
  std::string firstId;
  for (const std::string& token : {good, good}) {
    ProtocolClient c(server.port());
    c.hello();
    const json answer = c.call(1, "loginWithSocialToken", {kTitle, token, true});
    ASSERT_TRUE(answer.contains("value")) << answer.dump();
    const std::string id = answer["value"]["playerId"];
    if (firstId.empty()) firstId = id;
    EXPECT_EQ(id, firstId);
  }
  ProtocolClient c(server.port());
  c.hello();
  const json refused = c.call(1, "loginWithSocialToken", {kTitle, provider.key().sign(foreign), true});
  ASSERT_TRUE(refused.contains("error")) << refused.dump();
  EXPECT_EQ(refused["error"]["code"], static_cast<int>(ServiceErrorCode::InvalidCredentials));
  EXPECT_EQ(provider.keyFetches(), 1);
  server.stop();
}

}  // namespace
}  // namespace td
