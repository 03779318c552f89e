// The session around the sign-in: the menu waits for both the record and the lobby, a lost room-service
// connection ends the session at any moment, a refused display name is retried with growing delays, and
// the chat connection keeps the friends' presence and comes back when it drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/static_game_variables_controller.h"
#include "online/connection_lost_controller.h"
#include "platform/services/in_process_backend_service.h"
#include "platform/services/in_process_chat_service.h"
#include "platform/services/in_process_room_service.h"
#include "session_fixture.h"

namespace td::session_test {
namespace {

// Drives whole devices through a guest login and then disturbs the services under them: delayed
// answers, a cut room or chat connection, refused display names, a bad chat token. Bindings are
// replaced through the device setup, and results are read from the game manager, the log, the
// scene and the times of requests, all on the virtual clock. rootsNamed supports the checks that
// nothing is doubled or left over after a session ends; it passes over roots already marked for
// destruction, which may still be in the list.
int rootsNamed(Device& d, const std::string& name) {
  int n = 0;
  for (auto& root : d.app.scenes().roots())
    if (root->name() == name && !root->destroyRequested()) ++n;
  return n;
}

class SessionFlowTest : public SessionTest {};

TEST_F(SessionFlowTest, TheMenuOpensOnlyOnceTheRecordIsLoadedAndTheLobbyJoined) {
  struct Case {
    const char* what;
    LinkSimulation backend, room;
  };
  // Delaying one service at a time fixes which of the two arrives last, so a menu that waited for
  // only one of them would open too early in one of the cases.
  const Case cases[] = {
      {"lobby last", {}, {.latency = 1.5}},
      {"record last", {.latency = 0.4}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Device& d = addDevice(c.what, {}, [&](App& app) {
      app.provide<BackendService>(std::make_shared<InProcessBackendService>(services, c.backend));
      app.provide<RoomService>(std::make_shared<InProcessRoomService>(services, c.room));
    });
    d.act([&] { d.manager().Login(); });
    double recordAt = -1, lobbyAt = -1, menuAt = -1;
    // Ticked by hand instead of with runUntil because the first moment of three separate events is
    // wanted; -1 means not seen yet.
    for (double t = 0; t < 20 && menuAt < 0; t += kFrame) {
      tick();
      const double now = d.app.time();
      if (recordAt < 0 && d.gm().myPlayerData.loaded()) recordAt = now;
      // The menu counts as proof of the lobby too, so a lobby joined and left behind within one
      // tick still gets a time.
      if (lobbyAt < 0 && (inMenu(d) || d.manager().isInLobby)) lobbyAt = now;
      if (inMenu(d)) menuAt = now;
    }
    ASSERT_GT(menuAt, 0);
    const double ready = std::max(recordAt, lobbyAt);
    EXPECT_GE(menuAt, ready);
    // Readiness is polled, so the menu may lag by one poll interval; the two frames allow for the
    // steps of the clock.
    EXPECT_LE(menuAt, ready + SessionManager::kMenuPollSeconds + 2 * kFrame);
    // Checks that the delays really produced the intended order; without it both cases could pass
    // with the same service last.
    if (c.room.latency > 0) EXPECT_GT(lobbyAt, recordAt + 1);
    else EXPECT_GT(recordAt, lobbyAt);
    removeDevice(d);
  }
}

TEST_F(SessionFlowTest, ARoomServiceDisconnectEndsTheSessionAtAnyMoment) {
  struct Case {
    const char* moment;
    std::function<bool(Device&)> reached;
  };
  // The second moment lies between two steps of connecting. runUntil tests the condition before
  // each tick and so stops on the first frame that shows it.
  const Case cases[] = {
      {"in the menu", [](Device& d) { return inMenu(d); }},
      {"connected, before the lobby", [](Device& d) { return d.manager().isInMaster && !d.manager().isInLobby; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    Device& d = addDevice(c.moment);
    d.act([&] { d.manager().Login(); });
    ASSERT_TRUE(runUntil([&] { return c.reached(d); }));
    // A Ref, not the address: the successor may be allocated where the old manager was.
    Ref<SessionManager> oldManagerRef(&d.manager());
    // The start screen made the sign-in front; it must end with the session.
    Ref<SceneObject> oldFrontRef(d.app.scenes().FindIncludingInactive("FacebookManager"));
    // A Ref that was empty from the start would also pass the check for a vanished front further
    // down.
    ASSERT_TRUE(oldFrontRef);
    GameManager& gm = d.gm();
    // Values that differ from what a reset leaves, so each field shows whether it was touched: the
    // ready count goes from 2 to 1, not to 0, and the three opponents become three empty strings.
    gm.gameSceneStarted = true;
    gm.currentPlayersCount = 3;
    gm.readyPlayersCount = 2;
    gm.opponentsIDs = {"a", "b", "c"};
    gm.avatarMy = namedPicture("avatar_1");
    gm.logged = true;
    gm.payoutCoins = 2000;
    // The number of loads is watched, not the scene's name: before the lobby the device is still
    // in "LoginSplash", and the name would look right without any reload.
    const int loads = d.app.scenes().loadCount();

    // static_cast checks nothing, so this holds only while the device's room binding is an
    // InProcessRoomService.
    static_cast<InProcessRoomService*>(d.app.get<RoomService>())->simulateConnectionLoss();
    ASSERT_TRUE(runUntil([&] { return d.app.scenes().loadCount() > loads; }));
    EXPECT_EQ(d.scene(), "LoginSplash");
    EXPECT_FALSE(gm.gameSceneStarted);
    EXPECT_EQ(gm.currentPlayersCount, 0);
    EXPECT_EQ(gm.readyPlayersCount, 1);
    EXPECT_EQ(gm.opponentsIDs, std::vector<std::string>(3));
    EXPECT_EQ(gm.avatarMy, nullptr);
    EXPECT_EQ(gm.payoutCoins, 2000) << "the stake is not the session's";
    // A new session manager and a new dialog; the surviving windows are not doubled.
    EXPECT_FALSE(oldManagerRef) << "the old session manager ended with its session";
    EXPECT_EQ(rootsNamed(d, SessionManager::kObjectName), 1);
    EXPECT_EQ(rootsNamed(d, ConnectionLostController::kObjectName), 1);
    EXPECT_EQ(rootsNamed(d, "ReconnectingWindow"), 1);
    EXPECT_EQ(rootsNamed(d, StaticGameVariablesController::kObjectName), 1);
    // The old sign-in front is gone; the new start screen made a fresh one, which set the social flag again.
    EXPECT_FALSE(oldFrontRef);
    EXPECT_EQ(rootsNamed(d, "FacebookManager"), 1);
    EXPECT_TRUE(gm.logged);
    tick();
    EXPECT_EQ(gm.sessionManager.get(), &d.manager());
    EXPECT_EQ(services->chatHub().connectionCount(), 0u) << "the old session's chat ended with it";
    // tick runs all devices still listed and the chat hub counts the connections of all of them,
    // so this one must be gone before the next case.
    removeDevice(d);
  }
}

TEST_F(SessionFlowTest, DisconnectingFromTheRoomServiceIsTheSameEnd) {
  Device& d = addDevice("phone");
  d.act([&] { d.manager().Login(); });
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  d.act([&] { d.manager().DisconnectFromRoomService(); });
  // Starting from the menu, the change of scene alone is enough to show the end.
  ASSERT_TRUE(runUntil([&] { return d.scene() == "LoginSplash"; }));
}

// Refuses the first `refusals` display-name requests and remembers when each request came.
class RefusingDisplayNames : public BackendService {
 public:
  RefusingDisplayNames(std::shared_ptr<BackendService> inner, App& app, int refusals)
      : inner_(std::move(inner)), app_(app), refusals_(refusals) {}
  // Times on the device's virtual clock, in seconds, with refused and accepted requests alike.
  std::vector<double> requestTimes;

  void invoke(std::shared_ptr<BackendCall> call) override {
    if (call->argumentsOf(backend_ops::updateDisplayName)) {
      requestTimes.push_back(app_.time());
      // The request is recorded before the comparison, so the size is its own number: with 5
      // refusals, requests 1 to 5 fail and the 6th goes through.
      if (static_cast<int>(requestTimes.size()) <= refusals_) {
        // The lambda holds its own share of the call, which keeps it alive until the posted
        // failure runs.
        app_.post([call] { call->fail(ServiceError{ServiceErrorCode::StorageFailure, "busy", ""}); });
        return;
      }
    }
    inner_->invoke(std::move(call));
  }

 private:
  std::shared_ptr<BackendService> inner_;
  // Not owned: invoke reads the clock and posts through it, so calls may come only while the App
  // lives.
  App& app_;
  int refusals_;
};

TEST_F(SessionFlowTest, ARefusedDisplayNameIsRetriedWithGrowingDelays) {
  std::shared_ptr<RefusingDisplayNames> backend;
  Device& d = addDevice("phone", {}, [&](App& app) {
    // Built inside the setup because it needs the App, which does not exist before addDevice makes
    // the device.
    backend = std::make_shared<RefusingDisplayNames>(std::make_shared<InProcessBackendService>(services), app, 5);
    app.provide<BackendService>(backend);
  });
  d.act([&] { d.manager().Login(); });
  // The five delays add up to 1 + 2 + 4 + 8 + 16 = 31 s, more than the 10 s runUntil allows by
  // default.
  ASSERT_TRUE(runUntil([&] { return d.log->containsPrefix("Title Display name updated successfully "); }, 60));
  ASSERT_EQ(backend->requestTimes.size(), 6u);
  const double expected[] = {1, 2, 4, 8, 16};
  for (size_t i = 1; i < backend->requestTimes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(backend->requestTimes[i] - backend->requestTimes[i - 1], expected[i - 1], 2 * kFrame);
  }
  // The delay doubles from 1 s, so 4 s belongs to the third refusal and is logged once.
  EXPECT_EQ(d.log->count("Title Display name update failed: busy; retry in 4 s"), 1);
  EXPECT_EQ(account(d.manager().myPlayerId)->displayName, d.manager().myPlayerId);
  EXPECT_TRUE(inMenu(d)) << "the session went on meanwhile";
  // Once through, nothing more is sent.
  run(40);
  // 40 s outlasts the 32 s that the next delay would be, so a needless further request would show
  // up here.
  EXPECT_EQ(backend->requestTimes.size(), 6u);
}

TEST_F(SessionFlowTest, TheDisplayNameRetryDelayStopsGrowingAtItsBound) {
  std::shared_ptr<RefusingDisplayNames> backend;
  Device& d = addDevice("phone", {}, [&](App& app) {
    backend = std::make_shared<RefusingDisplayNames>(std::make_shared<InProcessBackendService>(services), app, 1000);
    app.provide<BackendService>(backend);
  });
  d.act([&] { d.manager().Login(); });
  run(400);
  // 1 + 2 + 4 + 8 + 16 + 32 = 63 s, then one request a minute.
  ASSERT_GE(backend->requestTimes.size(), 8u);
  // Counted from the first request, the others come at 1, 3, 7, 15, 31 and 63 s, then at 123, 183,
  // 243, 303 and 363 s: twelve within 400 s. The eighth is the first to follow a full minute's
  // wait, so with at least eight the last gap is a capped one.
  ASSERT_LE(backend->requestTimes.size(), 13u);
  const size_t n = backend->requestTimes.size();
  EXPECT_NEAR(backend->requestTimes[n - 1] - backend->requestTimes[n - 2], SessionManager::kDisplayNameMaxRetry,
              2 * kFrame);
}

// ------------------------------------------------------------------------------------- chat

class ChatConnectionTest : public SessionTest {
 protected:
  Device& signedIn(const std::string& name) {
    Device& d = addDevice(name);
    d.act([&] { d.manager().Login(); });
    // Waits for the chat as well as the menu, since the menu does not depend on it. EXPECT is used
    // because a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(runUntil([&] { return inMenu(d) && d.log->contains("Subscribed to CHAT - set online status!"); }));
    return d;
  }
};

TEST_F(ChatConnectionTest, FriendsPresenceIsKeptOnePairPerUser) {
  Device& a = signedIn("a");
  Device& b = signedIn("b");
  const std::string bId = b.manager().myPlayerId;
  std::vector<std::pair<int, std::string>> heard;
  a.manager().friendStatusUpdated.AddListener([&](int status, const std::string& user) { heard.push_back({status, user}); });
  ASSERT_EQ(a.gm().chatClient, a.manager().chatClient);
  a.act([&] { a.gm().chatClient->addFriends({bId}); });
  ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(a.gm().friendsStatuses, (std::vector<std::vector<std::string>>{{bId, "2"}}));
  EXPECT_TRUE(a.log->contains("Status change for: " + bId + " to: 2"));

  // b's chat drops: a sees it offline, then b reconnects by itself and is online again.
  static_cast<InProcessChatService*>(b.app.get<ChatService>())->simulateConnectionLoss();
  // Three entries are the first online status, the drop to 0 and the return to 2.
  ASSERT_TRUE(runUntil([&] { return heard.size() >= 3; }));
  EXPECT_EQ(heard[1], (std::pair<int, std::string>{0, bId}));
  EXPECT_EQ(heard[2], (std::pair<int, std::string>{2, bId}));
  // Still a single pair after three updates: a new status replaces the friend's old one and is not
  // appended.
  EXPECT_EQ(a.gm().friendsStatuses, (std::vector<std::vector<std::string>>{{bId, "2"}}));
  EXPECT_TRUE(b.log->contains("Chat disconnected - Reconnect"));
  EXPECT_EQ(b.log->count("Subscribed to CHAT - set online status!"), 2);
}

TEST_F(ChatConnectionTest, AChatServiceThatKeepsRefusingIsRetriedWithGrowingDelays) {
  Device& d = signedIn("phone");
  // Drops the lines of the successful sign-in, so the counts below cover only the refused
  // attempts.
  d.log->clear();
  d.manager().authToken = "not-a-token";
  d.act([&] { d.manager().connectToChat(); });
  // The attempts fall at about 0, 0, 1, 3 and 7 s. The next delay would be 8 s, putting a sixth
  // attempt at 15 s, well outside this window.
  run(10);
  // Refused at once, again at once, then after 1, 2 and 4 seconds: not once per frame.
  EXPECT_EQ(d.log->count("Chat disconnected - Reconnect"), 5);
  EXPECT_EQ(d.log->count("Chat connection refused again; retry in 1 s"), 1);
  EXPECT_EQ(d.log->count("Chat connection refused again; retry in 2 s"), 1);
  EXPECT_EQ(d.log->count("Chat connection refused again; retry in 4 s"), 1);
  EXPECT_EQ(d.scene(), "MenuScene") << "the room session is not affected";
}

}  // namespace
}  // namespace td::session_test
