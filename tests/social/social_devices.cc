/*
 * Starts game devices over one shared HostedServices and brings each to a state where a scenario
 * can begin. The constructor sets up the services, and the server if there is one, before add
 * connects a device to them. Writing records and making friends go through a device's signed-in
 * backend, so they work only after add, which also fills the playerId that befriend needs.
 * Requests are answered later, so each step runs frames until its callback has come, and errors
 * become test failures.
 */
#include "social_devices.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "core/my_player_data.h"
#include "core/static_strings.h"
#include "online/session_manager.h"
#include "platform/services/backend_service.h"
#include "platform/services/in_process_services.h"
#include "platform/services/network_services.h"
#include "server/net/service_front.h"
#include "server/net/websocket_server.h"
#include "scenes/all_scenes.h"
#include "scenes/menu_scene.h"

namespace td::social_test {

// Counts open requests in pending: one for the record and one more when "Coins" is given. Failures
// lower the count too, so the wait ends on an error as well. The callbacks refer to this local, so
// the wait must come before the return.
void Device::writeRecord(const std::map<std::string, std::string>& values) {
  App::Scope scope(*app);
  BackendService& backend = *app->get<BackendService>();
  int pending = 1;
  backend.updateUserData(values, UserDataPermission::Public, [&] { --pending; },
                         [&](const ServiceError& e) { ADD_FAILURE() << e.message; --pending; });
  if (auto coins = values.find(MyPlayerData::CoinsKey); coins != values.end()) {
    ++pending;
    backend.updateStatistics({StatisticUpdate{StaticStrings::leaderboardName, std::stoi(coins->second)}},
                             [&] { --pending; }, [&](const ServiceError& e) { ADD_FAILURE() << e.message; --pending; });
  }
  settle([&] { return pending == 0; }, 3000, std::chrono::microseconds(300));
  EXPECT_EQ(pending, 0);
  // The device's own copy follows, as after a write of its own.
  for (auto& [k, v] : values) gm().myPlayerData.replaceLoadedValue(k, v);
}

// Scenes are registered first because add loads one by name. The front refers to the services and
// the server to the front, so they are created in that order and, as members, destroyed in
// reverse.
Devices::Devices(bool network) : DeviceSet(20, network) {
  registerAllScenes();
  HostedServicesSettings settings;
  settings.dataDir = serverDir_.path().string();
  services_ = std::make_shared<HostedServices>(settings);
  if (network) {
    front_ = std::make_unique<ServiceFront>(*services_, 2, [](const std::string&) {});
    WebSocketServerSettings ws;
    ws.port = 0;  // a free one
    server_ = std::make_unique<WebSocketServer>(ws, *front_);
    server_->start();
  }
}

// Devices go first, while the server and their data folders still exist. The base class would
// otherwise release them only after this class's members are gone.
Devices::~Devices() {
  removeAll();
  if (server_) server_->stop();
}

Device& Devices::add(const std::string& name, std::filesystem::path dataDir) {
  if (dataDir.empty()) {
    // Kept in dirs_ and not with the device, so the folder outlives a removed device and can be
    // passed to add again.
    dirs_.push_back(std::make_unique<testing::TempDir>());
    dataDir = dirs_.back()->path();
  }
  auto d = std::make_unique<Device>();
  d->dataDir = dataDir;
  // The seed follows the current number of devices: 500 for the first, 501 for the second.
  d->app = std::make_unique<App>(App::Options{.dataDir = dataDir, .seed = 500 + size(), .name = name});
  App& app = *d->app;
  d->log = std::make_unique<MemoryLogSink>(app.log());
  if (server_) {
    auto why = installNetworkServices(app, ServerConnectionSettings{fmt::format("ws://127.0.0.1:{}", server_->port())});
    EXPECT_FALSE(why) << *why;
  } else {
    installInProcessServices(app, services_);
  }
  d->social = std::make_shared<RecordingSocialSdk>();
  app.provide<SocialSdk>(d->social);
  {
    App::Scope scope(app);
    app.scenes().LoadScene("LoginSplash");
    app.tick(kFrame);
    SceneObject* manager = app.scenes().FindIncludingInactive(SessionManager::kObjectName);
    EXPECT_NE(manager, nullptr);
    // A first start asks how to sign in; a later one signs in again on its own.
    if (manager && app.prefs().GetString(SessionManager::kLoggedTypeKey, "").empty())
      manager->GetComponent<SessionManager>()->Login();
  }
  // From here d is empty and the set owns the device, so the frames run below include it.
  Device* dev = &keep(std::move(d));
  EXPECT_TRUE(runUntil([&] { return dev->scene() == kMenuSceneName; }, 60)) << name << " reaches the menu";
  run(0.1);  // the menu starts
  dev->tap("CookiesDialog/OkButton");
  EXPECT_TRUE(runUntil([&] { return dev->gm().chatClient && dev->gm().chatClient->canChat(); })) << name << " chat";
  // Read last, since the id is known only once sign-in is through.
  if (SceneObject* o = dev->app->scenes().FindIncludingInactive(SessionManager::kObjectName))
    dev->playerId = o->GetComponent<SessionManager>()->myPlayerId;
  return *dev;
}

// The second pass swaps the roles. Each request is answered before the next goes out.
void Devices::befriend(Device& a, Device& b) {
  for (auto pair : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    Device* from = pair.first;  // not a structured binding: the lambdas capture it
    Device* to = pair.second;
    bool done = false;
    from->act([&] {
      from->app->get<BackendService>()->addFriend(to->playerId, [&] { done = true; },
                                                  [&](const ServiceError& e) { ADD_FAILURE() << e.message; done = true; });
    });
    EXPECT_TRUE(runUntil([&] { return done; }));
  }
}

}  // namespace td::social_test
