/*
 * Builds a set of simulated game clients that share one in-process set of hosted services and
 * leaves each signed in, connected to the room lobby and standing in the menu. Each device goes
 * through login, player record, room token, connection and menu load in that order, since each
 * later step uses what an earlier one produced. The room service's callbacks set two flags in the
 * device's session; these gate its matchmaker, and the set-up waits for the lobby flag. Tests then
 * pick a table by tapping the menu's own buttons.
 */
#include "mm_devices.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "board/rule_variant.h"
#include "core/game_manager.h"
#include "core/static_game_variables_controller.h"
#include "platform/engine/widgets.h"
#include "platform/services/backend_service.h"
#include "platform/services/in_process_services.h"
#include "scenes/menu_scene.h"

namespace td::mmtest {

// ------------------------------------------------------------------ TestSession

void TestSession::Awake() {
  // The constructor of Devices loads the menu scene after connecting, and the session has to
  // outlive that load.
  app().scenes().DontDestroyOnLoad(gameObject());
  if (RoomService* r = app().get<RoomService>()) r->addListener(this);
  // The matchmaker keeps a reference to this session, so OnDestroy frees it. The avatars are
  // looked up at each call, giving an empty list if no controller exists.
  matchmaker_ = std::make_unique<RoomMatchmaker>(
      *this, [this] { return isInMaster && isInLobby; },
      [] {
        auto* vars = StaticGameVariablesController::Find();
        return vars ? vars->avatars : std::vector<Picture>{};
      });
}

void TestSession::OnDestroy() {
  if (RoomService* r = app().get<RoomService>()) r->removeListener(this);
  matchmaker_.reset();
}

void TestSession::onConnectedToMaster() {
  isInMaster = true;
  if (RoomService* r = app().get<RoomService>()) r->joinLobby();
}

void TestSession::onJoinedLobby() { isInLobby = true; }

// Clears the master flag as well, so joining a lobby is not enough by itself: onConnectedToMaster
// must run again before the matchmaker's condition holds.
void TestSession::onLeftLobby() {
  isInMaster = false;
  isInLobby = false;
}

// ------------------------------------------------------------------ Devices

Devices::Devices(int count, int coins, LinkSimulation link) : DeviceSet(30) {
  registerMenuScene();
  HostedServicesSettings settings;
  settings.dataDir = dir_.path().string();
  services_ = std::make_shared<HostedServices>(settings);
  for (int i = 0; i < count; ++i) {
    auto d = std::make_unique<Device>();
    d->app = std::make_unique<App>(App::Options{.seed = 1000 + static_cast<uint64_t>(i), .name = fmt::format("device{}", i)});
    App& app = *d->app;
    d->log = std::make_unique<MemoryLogSink>(app.log());
    LinkSimulation mine = link;
    // Gives each device its own repeatable link seed: a link seed of 3 yields 48, 49, 50 and so
    // on, and sets from different link seeds stay apart for up to 16 devices.
    mine.seed = link.seed * 16 + i;
    installInProcessServices(app, services_, mine);
    App::Scope scope(app);
    // The match itself is not under test: its scene is a stub whose loading the tests observe.
    app.scenes().registerLocalBuilder("GameScene", [](App& a) { a.scenes().CreateRoot("MatchStub"); });

    auto& vars = app.scenes().CreateRoot(StaticGameVariablesController::kObjectName).AddComponent<StaticGameVariablesController>();
    for (int a = 0; a < 8; ++a) vars.avatars.push_back(namedPicture("avatar_" + std::to_string(a)));
    app.scenes().DontDestroyOnLoad(vars.gameObject());

    // Guest sign-in and a record that qualifies to be shown.
    BackendService& backend = *app.get<BackendService>();
    // Shared by the three requests below and never reset, so one failure also fails the later
    // expectations. Waiting for success or failure lets a refusal end the wait early.
    bool failed = false;
    backend.loginWithCustomId("", fmt::format("mm-device-{}", i), true,
                              [&](const LoginResult& r) { d->playerId = r.playerId; },
                              [&](const ServiceError&) { failed = true; });
    EXPECT_TRUE(d->settle([&] { return !d->playerId.empty() || failed; }) && !failed) << "login of device " << i;
    const MyPlayerData::Values values = {{"LoggedType", "Guest"},
                                         {"PlayerName", fmt::format("Player{}", i)},
                                         {"AvatarIndex", std::to_string(i % 8)},
                                         {"Coins", std::to_string(coins)},
                                         {"GamesPlayed", "0"}};
    bool written = false;
    backend.updateUserData(values, UserDataPermission::Public, [&] { written = true; }, [&](const ServiceError&) { failed = true; });
    EXPECT_TRUE(d->settle([&] { return written || failed; }) && !failed) << "record of device " << i;
    d->gm().myPlayerData = MyPlayerData(values, true);
    d->gm().nameMy = fmt::format("Player{}", i);

    std::string token;
    backend.getRoomServiceToken("app", [&](const std::string& t) { token = t; }, [&](const ServiceError&) { failed = true; });
    EXPECT_TRUE(d->settle([&] { return !token.empty() || failed; }) && !failed) << "token of device " << i;

    SceneObject& sessionObject = app.scenes().CreateRoot("PlayFabManager");
    // Needed before connecting, because its onConnectedToMaster is what asks for the lobby.
    d->session = &sessionObject.AddComponent<TestSession>();
    RoomService& room = d->room();
    room.setAuthValues(AuthValues{d->playerId, {{"username", d->playerId}, {"Token", token}}});
    room.connect(kGameVersion);
    room.setPlayerName(d->playerId);
    EXPECT_TRUE(d->settle([&] { return d->session->isInLobby; })) << "lobby of device " << i;
    app.scenes().LoadScene(kMenuSceneName);
    app.tick(kFrame);  // the menu is built at the end of this frame
    app.tick(kFrame);  // and started in this one
    // Drops the set-up's messages, so a test reads just what follows.
    d->log->clear();
    keep(std::move(d));
  }
}

// The destructor body runs before members and base classes are destroyed, so the devices go while
// services_ still exists.
Devices::~Devices() { removeAll(); }

// Neither kind (0 to 2) nor modeIndex is range-checked. bidIndex counts taps on plus from the
// smallest stake, so 2 selects 10000; above 7 the refused tap fails the assertion. A failed
// assertion leaves this function but not the calling test.
void Devices::chooseTable(size_t i, int kind, int modeIndex, int bidIndex) {
  Device& d = (*this)[i];
  const char* buttons[] = {"MenuCanvas/TwoPlayersButton", "MenuCanvas/FourPlayersButton", "MenuCanvas/PrivateRoomButton"};
  ASSERT_TRUE(d.tap(buttons[kind]));
  // The first variant's toggle is on when the screen opens.
  if (modeIndex != 0) {
    ASSERT_TRUE(d.tap("GameConfiguration/Panel/ModeToggles/" + std::string(board::kRuleVariants[modeIndex].toggleName)));
  }
  for (int b = 0; b < bidIndex; ++b) ASSERT_TRUE(d.tap("GameConfiguration/Panel/PlusButton"));
  ASSERT_TRUE(d.tap("GameConfiguration/Panel/PlayButton"));
}

}  // namespace td::mmtest
