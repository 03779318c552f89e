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

bool Device::tap(const std::string& path) {
  App::Scope scope(*app);
  SceneObject* o = at(path);
  if (!o || !o->activeInHierarchy()) return false;
  if (auto* b = o->GetComponent<Button>()) return b->Click();
  if (auto* t = o->GetComponent<Toggle>()) return t->Click();
  return false;
}

std::string Device::text(const std::string& path) const {
  SceneObject* o = at(path);
  Text* t = o ? o->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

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
  for (int i = 0; i < 3000 && pending > 0; ++i) {
    app->tick(kFrame);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  EXPECT_EQ(pending, 0);
  // The device's own copy follows, as after a write of its own.
  for (auto& [k, v] : values) gm().myPlayerData.replaceLoadedValue(k, v);
}

Devices::Devices(bool network) : network_(network) {
  registerAllScenes();
  HostedServicesSettings settings;
  settings.dataDir = serverDir_.path().string();
  services_ = std::make_shared<HostedServices>(settings);
  if (network_) {
    front_ = std::make_unique<ServiceFront>(*services_, 2, [](const std::string&) {});
    WebSocketServerSettings ws;
    ws.port = 0;  // a free one
    server_ = std::make_unique<WebSocketServer>(ws, *front_);
    server_->start();
  }
}

Devices::~Devices() {
  while (!devices_.empty()) remove(*devices_.back());
  if (server_) server_->stop();
}

Device& Devices::add(const std::string& name, std::filesystem::path dataDir) {
  if (dataDir.empty()) {
    dirs_.push_back(std::make_unique<testing::TempDir>());
    dataDir = dirs_.back()->path();
  }
  auto d = std::make_unique<Device>();
  d->dataDir = dataDir;
  d->app = std::make_unique<App>(App::Options{.dataDir = dataDir, .seed = 500 + devices_.size(), .name = name});
  App& app = *d->app;
  d->log = std::make_unique<MemoryLogSink>(app.log());
  if (network_) {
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
  Device* dev = d.get();
  devices_.push_back(std::move(d));
  EXPECT_TRUE(runUntil([&] { return dev->scene() == kMenuSceneName; }, 60)) << name << " reaches the menu";
  run(0.1);  // the menu starts
  dev->tap("CookiesDialog/OkButton");
  EXPECT_TRUE(runUntil([&] { return dev->gm().chatClient && dev->gm().chatClient->canChat(); })) << name << " chat";
  if (SceneObject* o = dev->app->scenes().FindIncludingInactive(SessionManager::kObjectName))
    dev->playerId = o->GetComponent<SessionManager>()->myPlayerId;
  return *dev;
}

void Devices::remove(Device& device) {
  auto it = std::find_if(devices_.begin(), devices_.end(), [&](auto& d) { return d.get() == &device; });
  if (it == devices_.end()) return;
  {
    App::Scope scope(*(*it)->app);
    (*it)->app->scenes().destroyEverything();
    (*it)->log.reset();
  }
  devices_.erase(it);
}

void Devices::tick() {
  for (auto& d : devices_) d->app->tick(kFrame);
  if (network_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Devices::run(double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += kFrame) tick();
}

bool Devices::runUntil(const std::function<bool()>& done, double limit) {
  for (double t = 0; t < limit; t += kFrame) {
    if (done()) return true;
    tick();
  }
  return done();
}

void Devices::befriend(Device& a, Device& b) {
  for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    bool done = false;
    from->act([&] {
      from->app->get<BackendService>()->addFriend(to->playerId, [&] { done = true; },
                                                  [&](const ServiceError& e) { ADD_FAILURE() << e.message; done = true; });
    });
    EXPECT_TRUE(runUntil([&] { return done; }));
  }
}

}  // namespace td::social_test
