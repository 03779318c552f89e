// A small world for the session tests: one set of in-process hosted services (SQLite in a temporary folder,
// cheapest password hashing, a social network stand-in with fixed tokens) and devices — each an App with its
// own data folder, the in-process service bindings, a social SDK stand-in and a tiny "MenuScene" — all
// ticked together on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "online/session_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/in_process_services.h"
#include "platform/services/social_sdk.h"
#include "scenes/login_splash.h"
#include "server/hosted_services.h"
#include "server/password_hasher.h"
#include "server/social_token_verifier.h"
#include "test_support.h"

namespace td::session_test {

using td::testing::kFrame;

class FixedSocialVerifier : public SocialTokenVerifier {
 public:
  std::optional<std::string> socialUserIdFor(std::string_view accessToken) override {
    auto it = ids.find(std::string(accessToken));
    if (it == ids.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> ids;  // token -> social user id
};

// The device's social network: signed in with `token` when it is set.
class FakeSocialSdk : public SocialSdk {
 public:
  bool isInitialized() const override { return true; }
  bool isLoggedIn() const override { return token.has_value(); }
  std::optional<SocialAccessToken> currentAccessToken() const override { return token; }
  std::optional<SocialAccessToken> token;
};

// Runs on a new device after its services are installed and before its start screen is built: a test
// replaces a binding there.
using DeviceSetup = std::function<void(App&)>;

struct Device {
  Device(const std::string& name, const std::filesystem::path& dataDir, std::shared_ptr<HostedServices> services,
         uint64_t seed, const DeviceSetup& setup)
      : app(App::Options{.dataDir = dataDir, .seed = seed, .name = name}) {
    App::Scope scope(app);
    log = std::make_unique<MemoryLogSink>(app.log());
    installInProcessServices(app, services);
    app.provide<SocialSdk>(social);
    if (setup) setup(app);
    app.scenes().registerLocalBuilder("MenuScene", [](App& a) {
      // The menu's registered screen objects that the session writes to.
      GameManager& gm = GameManager::Instance();
      auto& avatar = a.scenes().CreateRoot("MyAvatar");
      avatar.AddComponent<Image>();
      gm.myAvatarGameObject = &avatar;
      auto& name = a.scenes().CreateRoot("MyName");
      name.AddComponent<Text>();
      gm.myNameGameObject = &name;
      gm.SocialLinkButton = &a.scenes().CreateRoot("SocialLinkButton");
      auto& invite = a.scenes().CreateRoot("SocialInviteFriendsButton");
      invite.SetActive(false);
      gm.SocialInviteFriendsButton = &invite;
    });
    registerLoginSplashScene();
    app.scenes().LoadScene("LoginSplash");
    app.tick(kFrame);
  }
  ~Device() {
    App::Scope scope(app);
    log.reset();
  }

  GameManager& gm() {
    App::Scope scope(app);
    return GameManager::Instance();
  }
  SessionManager& manager() {
    SceneObject* object = app.scenes().FindIncludingInactive(SessionManager::kObjectName);
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<SessionManager>();
  }
  // Runs `fn` with this device's App current, as a button handler would run.
  void act(const std::function<void()>& fn) {
    App::Scope scope(app);
    fn();
  }
  bool click(const std::string& path) {
    App::Scope scope(app);
    SceneObject* object = app.scenes().FindByPath(path);
    EXPECT_NE(object, nullptr) << path;
    return object && object->GetComponent<Button>()->Click();
  }
  void type(const std::string& path, const std::string& text) {
    SceneObject* object = app.scenes().FindByPath(path);
    ASSERT_NE(object, nullptr) << path;
    object->GetComponent<InputField>()->setText(text);
  }
  void show(const std::string& path, bool shown = true) {
    SceneObject* object = app.scenes().FindByPath(path);
    ASSERT_NE(object, nullptr) << path;
    object->SetActive(shown);
  }
  bool active(const std::string& path) {
    SceneObject* object = app.scenes().FindByPath(path);
    return object && object->activeInHierarchy();
  }
  std::string text(const std::string& path) {
    SceneObject* object = app.scenes().FindByPath(path);
    return object && object->GetComponent<Text>() ? object->GetComponent<Text>()->text : "<none>";
  }
  const std::string& scene() const { return const_cast<App&>(app).scenes().activeScene(); }
  std::vector<std::string> lines() const { return log->texts(); }

  App app;
  std::unique_ptr<MemoryLogSink> log;
  std::shared_ptr<FakeSocialSdk> social = std::make_shared<FakeSocialSdk>();
};

using testing::fileBytes;

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() { services = makeServices(); }

  std::shared_ptr<HostedServices> makeServices(const std::string& titleId = "",
                                               const std::filesystem::path& dir = {}) {
    HostedServicesSettings settings;
    settings.dataDir = (dir.empty() ? serverDir.path() : dir).string();
    settings.backend.titleId = titleId;
    settings.backend.passwordHash = PasswordHashSettings::minimum();
    settings.social = &socialVerifier;
    return std::make_shared<HostedServices>(std::move(settings));
  }

  // A new device; `dataDir` empty gives it a folder of its own. The same folder again is the same
  // installation started anew.
  Device& addDevice(const std::string& name, std::filesystem::path dataDir = {}, const DeviceSetup& setup = {}) {
    if (dataDir.empty()) {
      deviceDirs.push_back(std::make_unique<testing::TempDir>());
      dataDir = deviceDirs.back()->path();
    }
    devices.push_back(std::make_unique<Device>(name, dataDir, services, 100 + devices.size(), setup));
    return *devices.back();
  }
  void removeDevice(Device& device) {
    std::erase_if(devices, [&](const std::unique_ptr<Device>& d) { return d.get() == &device; });
  }

  void tick() {
    for (auto& d : devices) d->app.tick(kFrame);
  }
  // Ticks every device until `done` holds; false after `seconds` without it.
  bool runUntil(const std::function<bool()>& done, double seconds = 10) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      tick();
    }
    return done();
  }
  void run(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame) tick();
  }

  // The backend's view of a player: its account and its record.
  std::optional<AccountRow> account(const std::string& playerId) {
    return services->store().findAccount(AccountKey::PlayerId, playerId);
  }
  std::map<std::string, std::string> record(const std::string& playerId) {
    std::map<std::string, std::string> out;
    if (auto row = account(playerId))
      for (auto& [key, value] : services->store().readUserData(row->no)) out[key] = value.value;
    return out;
  }
  std::optional<int64_t> statistic(const std::string& playerId, const std::string& name) {
    std::optional<int64_t> out;
    auto row = account(playerId);
    if (!row) return out;
    services->store().forEachStatistic([&](const StatisticRow& s) {
      if (s.account == row->no && s.name == name) out = s.value;
    });
    return out;
  }

  testing::TempDir serverDir;
  FixedSocialVerifier socialVerifier;
  std::shared_ptr<HostedServices> services;
  std::vector<std::unique_ptr<testing::TempDir>> deviceDirs;
  std::vector<std::unique_ptr<Device>> devices;
};

// Whether the device shows the menu.
inline bool inMenu(Device& d) { return d.scene() == "MenuScene"; }

}  // namespace td::session_test
