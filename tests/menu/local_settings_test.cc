// The settings window, the consent dialog, the clear button and quit-on-back against a real Prefs store.
#include <gtest/gtest.h>

#include "core/gdpr_strings.h"
#include "menu/clear_player_prefs.h"
#include "menu/gdpr_controller.h"
#include "menu/quit_on_escape_or_back.h"
#include "menu/settings_window_controller.h"
#include "platform/engine/audio_source.h"
#include "scenes/all_scenes.h"
#include "scenes/game_scene.h"
#include "scenes/login_splash.h"
#include "scenes/menu_scene.h"
#include "test_support.h"

namespace td {
namespace {

using td::testing::kFrame;

// Runs the settings switches, consent dialog, clear button and back key as components of an App
// whose preferences lie in a temporary folder. The tests click or call a component, then read what
// it left in prefs() and on the headless platform. restart() builds a second App on the same
// folder, so what a test finds afterwards comes from storage, not memory. References and scopes
// taken from the first App must not be used after it.
class LocalSettingsTest : public ::testing::Test {
 protected:
  // Declared before app: the App's initializer uses its path, and members die in reverse order, so
  // the folder outlasts the App.
  testing::TempDir dir;
  std::unique_ptr<App> app = std::make_unique<App>(App::Options{.dataDir = dir.path()});
  HeadlessPlatform& platform() { return static_cast<HeadlessPlatform&>(app->platform()); }

  // The settings window with its five switches, started.
  SettingsWindowController& openSettings() {
    App::Scope scope(*app);
    auto& window = app->scenes().CreateRoot("Settings");
    auto& c = window.AddComponent<SettingsWindowController>();
    // Holds the addresses of the controller's fields, so the loop fills the fields themselves. The
    // toggles are in place before the tick that starts the controller.
    Ref<Toggle>* slots[] = {&c.sounds, &c.vibrations, &c.notifications, &c.friendRequests, &c.privateRoomRequests};
    int i = 0;
    for (auto* slot : slots) *slot = &window.AddChild("Switch" + std::to_string(i++)).AddComponent<Toggle>();
    app->tick(kFrame);
    return c;
  }
  void restart() {
    // The old App is destroyed before the new one opens the folder; assignment alone would build
    // the new one while the old still lived.
    app.reset();
    app = std::make_unique<App>(App::Options{.dataDir = dir.path()});
  }
};

TEST_F(LocalSettingsTest, AFreshInstallationHasEverySwitchOn) {
  auto& s = openSettings();
  for (auto* t : {&s.sounds, &s.vibrations, &s.notifications, &s.friendRequests, &s.privateRoomRequests})
    EXPECT_TRUE((*t)->isOn());
  // Showing the default writes nothing, so a missing key keeps meaning on.
  EXPECT_FALSE(app->prefs().HasKey("EnableSounds"));
}

TEST_F(LocalSettingsTest, SwitchesStoreTheOppositeOfTheirStateAndSurviveARestart) {
  {
    auto& s = openSettings();
    App::Scope scope(*app);
    s.sounds->Click();
    // The store holds the switch inverted, 1 for off. The default of -1 tells a stored 0 from a
    // key that was never written.
    EXPECT_EQ(app->prefs().GetInt("EnableSounds", -1), 1);
    EXPECT_EQ(platform().volume, 0.0f);  // sound goes off at once
    s.notifications->Click();
    EXPECT_EQ(platform().cancelledNotifications, std::vector<int>{1});
    s.privateRoomRequests->Click();
    s.privateRoomRequests->Click();  // back on
    EXPECT_EQ(app->prefs().GetInt("EnablePrivateRoomRequestes", -1), 0);
  }
  restart();
  auto& s = openSettings();
  EXPECT_FALSE(s.sounds->isOn());
  EXPECT_FALSE(s.notifications->isOn());
  // Never clicked, so it is on by default, while the next one is on through its stored 0.
  EXPECT_TRUE(s.vibrations->isOn());
  EXPECT_TRUE(s.privateRoomRequests->isOn());
  App::Scope scope(*app);
  s.sounds->Click();
  EXPECT_EQ(app->prefs().GetInt("EnableSounds", -1), 0);
  EXPECT_EQ(platform().volume, 1.0f);
}

TEST_F(LocalSettingsTest, TheConsentDialogShowsOnceWhetherOrNotAnswered) {
  // Leaves the dialog hidden and lets the controller's first frame decide whether to show it. The
  // returned pointers last until restart().
  auto openDialogScreen = [&] {
    App::Scope scope(*app);
    auto& screen = app->scenes().CreateRoot("Screen");
    auto& dialog = screen.AddChild("CookiesDialog");
    dialog.SetActive(false);
    auto& c = screen.AddComponent<GDPR_Controller>();
    c.CookiesDialog = &dialog;
    c.policyUrl = "https://example.org/policy";
    app->tick(kFrame);
    return std::pair<GDPR_Controller*, SceneObject*>(&c, &dialog);
  };
  auto [first, dialog] = openDialogScreen();
  EXPECT_TRUE(dialog->activeSelf());
  // No answer was stored, yet the next run keeps the dialog closed, so having been shown is
  // remembered apart from the answer.
  EXPECT_FALSE(app->prefs().HasKey(GDPR_Strings::playerPrefsKey));  // never answered
  restart();
  auto [second, dialog2] = openDialogScreen();
  EXPECT_FALSE(dialog2->activeSelf());
  App::Scope scope(*app);
  second->GDPRDeclined();
  // 0 is a refusal and 1 consent, while -1 would mean unanswered; a later answer replaces the
  // earlier one.
  EXPECT_EQ(app->prefs().GetInt(GDPR_Strings::playerPrefsKey, -1), 0);
  second->GDPRAccepted();
  EXPECT_EQ(app->prefs().GetInt(GDPR_Strings::playerPrefsKey, -1), 1);
  second->openPolicy();
  EXPECT_EQ(platform().openedUrls, std::vector<std::string>{"https://example.org/policy"});
}

TEST_F(LocalSettingsTest, ClearForgetsEverythingAndBackQuits) {
  App::Scope scope(*app);
  app->prefs().SetString("LoggedType", "Guest");
  app->prefs().SetInt("GamesPlayed", 17);
  CredentialStore::of(*app).set("password", "secret1");
  // Sets up a muted installation, so clearing has to restore the volume at once and not just
  // forget the switch.
  app->prefs().SetInt("EnableSounds", 1);
  platform().setMasterVolume(0);
  auto& root = app->scenes().CreateRoot("Menu");
  root.AddComponent<ClearPlayerPrefs>().clear();
  EXPECT_FALSE(app->prefs().HasKey("LoggedType"));
  EXPECT_EQ(platform().volume, 1.0f);  // a fresh installation is heard
  EXPECT_FALSE(CredentialStore::of(*app).has("password"));
  EXPECT_EQ(app->prefs().GetInt("GamesPlayed", 1), 1);
  root.AddComponent<QuitOnEscapeOrBack>();
  app->tick(kFrame);
  EXPECT_FALSE(app->quitRequested());
  app->input().pressKey(Key::Escape);
  app->tick(kFrame);
  EXPECT_TRUE(app->quitRequested());
}

// Every sound source of the three scenes, played as the game would play it.
std::vector<std::string> playEverySource(App& app) {
  std::vector<std::string> clips;
  for (const auto& root : app.scenes().roots())
    for (AudioSource* source : root->GetComponentsInChildren<AudioSource>(true)) {
      source->Play();
      clips.push_back(source->clip);
    }
  return clips;
}

// The switch turned off in the menu's settings window keeps every sound of every scene silent after a
// restart, from the first screen on; turned on again, they are heard.
TEST_F(LocalSettingsTest, TheSoundSwitchSilencesEverySceneAfterARestart) {
  // Done once: the registration serves the App made by restart() as well.
  registerAllScenes();
  // A scene load is carried out at the end of a frame; its components start in the next.
  auto load = [&](const char* scene) {
    app->scenes().LoadScene(scene);
    app->tick(kFrame);
    app->tick(kFrame);
  };
  auto settingsOfMenu = [&]() -> SettingsWindowController& {
    App::Scope scope(*app);
    load(kMenuSceneName);
    SettingsWindowController* found = nullptr;
    for (const auto& root : app->scenes().roots())
      for (auto* c : root->GetComponentsInChildren<SettingsWindowController>(true)) found = c;
    EXPECT_NE(found, nullptr);
    // The frame after switching the window on lets it take up the stored settings before a click.
    found->gameObject().SetActive(true);
    app->tick(kFrame);
    return *found;
  };
  {
    App::Scope scope(*app);
    settingsOfMenu().sounds->Click();
  }
  ASSERT_EQ(app->prefs().GetInt("EnableSounds", -1), 1);
  restart();
  const char* scenes[] = {kLoginSplashScene, kMenuSceneName, kGameSceneName};
  {
    App::Scope scope(*app);
    for (const char* scene : scenes) {
      load(scene);
      // Drops what the scene played by itself while loading, so the lists hold what
      // playEverySource starts.
      platform().sounds.clear();
      platform().heard.clear();
      EXPECT_FALSE(playEverySource(*app).empty()) << scene;
      EXPECT_FALSE(platform().sounds.empty()) << scene;
      // sounds records the plays and heard those that were audible: a muted source still plays but
      // must not be heard.
      EXPECT_EQ(platform().heard, std::vector<std::string>{}) << scene;
    }
    SettingsWindowController& settings = settingsOfMenu();
    EXPECT_FALSE(settings.sounds->isOn());
    settings.sounds->Click();
    for (const char* scene : scenes) {
      load(scene);
      platform().sounds.clear();
      platform().heard.clear();
      playEverySource(*app);
      EXPECT_FALSE(platform().heard.empty()) << scene;
      // Equal lists mean that no play stayed silent once the switch was on, without another
      // restart.
      EXPECT_EQ(platform().heard, platform().sounds) << scene;
    }
  }
}

}  // namespace
}  // namespace td
