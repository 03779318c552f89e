// The main menu against the real services: sign-out (the backend's too) then a new guest, renaming (refused, accepted, the
// hidden coins text), and a shop purchase that the game closes before the write could be answered.
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "core/static_strings.h"
#include "menu/init_menu_script.h"
#include "menu/sign_in_front.h"
#include "scenes/menu_scene.h"
#include "session_fixture.h"

namespace td {
namespace {

using session_test::Device;

class MenuAccountTest : public session_test::SessionTest {
 protected:
  // A device with the real menu scene, signed in as a guest and in the menu.
  Device& guestInMenu(const std::string& name, const session_test::DeviceSetup& setup = {}) {
    Device& d = addDevice(name, {}, setup);
    d.app.scenes().registerLocalBuilder(kMenuSceneName, buildMenuScene);
    tick();
    EXPECT_TRUE(d.click("LoginCanvas/GuestLoginButton"));
    EXPECT_TRUE(runUntil([&] { return d.scene() == kMenuSceneName && d.active("MenuCanvas/TwoPlayersButton"); }));
    run(0.5);
    return d;
  }
};

TEST_F(MenuAccountTest, SignOutClearsTheDeviceAndTheNextGuestIsANewOne) {
  Device& d = guestInMenu("device");
  const std::string first = d.manager().myPlayerId;
  ASSERT_FALSE(first.empty());
  const std::string token = d.manager().authToken;
  ASSERT_TRUE(services->backend().verifyAccessToken(first, token, ""));
  d.show("SettingsWindow");
  tick();
  EXPECT_TRUE(d.click("SettingsWindow/Panel/SignOutButton"));
  ASSERT_TRUE(runUntil([&] { return d.scene() == "LoginSplash" && d.active("LoginCanvas"); }));
  EXPECT_FALSE(d.app.prefs().HasKey("LoggedType"));
  EXPECT_FALSE(d.app.prefs().HasKey("unique_identifier"));
  EXPECT_FALSE(d.gm().myPlayerData.loaded());
  // The backend ended the session and its room token, not only the device.
  EXPECT_TRUE(runUntil([&] { return !services->backend().verifyAccessToken(first, token, ""); }));
  EXPECT_TRUE(d.click("LoginCanvas/GuestLoginButton"));
  ASSERT_TRUE(runUntil([&] { return d.scene() == kMenuSceneName && d.active("MenuCanvas/TwoPlayersButton"); }));
  const std::string second = d.manager().myPlayerId;
  EXPECT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_EQ(record(second)["Coins"], std::to_string(StaticStrings::initCoinsCountGuest));
}

TEST_F(MenuAccountTest, RenameIsRefusedWhenEmptyOrTooLongAndAcceptedOtherwise) {
  Device& d = guestInMenu("renamer");
  const std::string id = d.manager().myPlayerId;
  const std::string before = d.text("MenuCanvas/PlayerName");
  EXPECT_TRUE(d.click("MenuCanvas/PlayerName"));
  ASSERT_TRUE(d.active("ChangeNameDialog"));
  // Empty: the hint shows, the dialog stays, nothing is sent.
  d.type("ChangeNameDialog/Panel/NameField", "");
  EXPECT_TRUE(d.click("ChangeNameDialog/Panel/ConfirmButton"));
  EXPECT_TRUE(d.active("ChangeNameDialog/Panel/TooShortText"));
  EXPECT_TRUE(d.active("ChangeNameDialog"));
  // Longer than a record value may be: the backend refuses, the old name stays.
  d.type("ChangeNameDialog/Panel/NameField", std::string(10001, 'x'));
  EXPECT_TRUE(d.click("ChangeNameDialog/Panel/ConfirmButton"));
  EXPECT_FALSE(d.active("ChangeNameDialog"));
  run(1);
  EXPECT_EQ(d.text("MenuCanvas/PlayerName"), before);
  EXPECT_EQ(record(id)["PlayerName"], before);
  // Accepted.
  EXPECT_TRUE(d.click("MenuCanvas/PlayerName"));
  EXPECT_FALSE(d.active("ChangeNameDialog/Panel/TooShortText"));
  d.type("ChangeNameDialog/Panel/NameField", "Rita");
  EXPECT_TRUE(d.click("ChangeNameDialog/Panel/ConfirmButton"));
  ASSERT_TRUE(runUntil([&] { return d.text("MenuCanvas/PlayerName") == "Rita"; }));
  EXPECT_EQ(record(id)["PlayerName"], "Rita");
  EXPECT_EQ(d.app.prefs().GetString("GuestPlayerName"), "Rita");
  EXPECT_EQ(d.gm().nameMy, "Rita");
  EXPECT_EQ(account(id)->displayName, id) << "the display name stays the player id";
  // The hidden text grants coins and keeps the name; in other letter case it is a name like any other.
  EXPECT_TRUE(d.click("MenuCanvas/PlayerName"));
  d.type("ChangeNameDialog/Panel/NameField", StaticStrings::addCoinsHackString());
  EXPECT_TRUE(d.click("ChangeNameDialog/Panel/ConfirmButton"));
  run(1);
  EXPECT_EQ(record(id)["Coins"], std::to_string(StaticStrings::initCoinsCountGuest + 1000000));
  EXPECT_EQ(d.text("MenuCanvas/PlayerName"), "Rita");
  EXPECT_TRUE(d.click("MenuCanvas/PlayerName"));
  d.type("ChangeNameDialog/Panel/NameField", "trick:putmoney");
  EXPECT_TRUE(d.click("ChangeNameDialog/Panel/ConfirmButton"));
  ASSERT_TRUE(runUntil([&] { return d.text("MenuCanvas/PlayerName") == "trick:putmoney"; }));
}

TEST_F(MenuAccountTest, APurchaseTheGameClosesOnIsStoredWholeOrNotAtAll) {
  Device& d = guestInMenu("buyer");
  const std::string id = d.manager().myPlayerId;
  d.show("Shop");
  tick();
  tick();
  ASSERT_TRUE(d.active("Shop/Panel/ChatsList/ChatPack0/BuyButton"));
  EXPECT_TRUE(d.click("Shop/Panel/ChatsList/ChatPack0/BuyButton"));
  removeDevice(d);  // closed before a single frame more
  auto stored = record(id);
  const bool paid = stored["Coins"] == "4000";
  const bool granted = stored["Chats"] == ";'0'";
  EXPECT_EQ(paid, granted) << "Coins " << stored["Coins"] << ", Chats " << stored["Chats"];
  EXPECT_TRUE(paid || stored["Coins"] == "5000") << stored["Coins"];
}

// The link button on a device whose social sign-in cannot run says why instead of doing nothing; the
// dialog's next use for another button says its own text again.
TEST_F(MenuAccountTest, TheLinkButtonSaysWhyTheSocialSignInCannotRun) {
  struct Case {
    const char* what;
    std::shared_ptr<SocialSdk> sdk;
    const char* shown;
  } cases[] = {
      {"no identity provider configured", nullptr, SignInFront::kNoProviderShortText},
      {"a provider not set up", std::make_shared<SocialSdk>(), SignInFront::kProviderUnreachableShortText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Device& d = guestInMenu(c.what, [&](App& app) { app.provide<SocialSdk>(c.sdk); });
    EXPECT_TRUE(d.click("MenuCanvas/SocialLinkButton"));
    EXPECT_TRUE(d.active("NotAvailableDialog"));
    EXPECT_EQ(d.text("NotAvailableDialog/Message"), c.shown);
    EXPECT_TRUE(d.click("NotAvailableDialog/OkButton"));
    {
      App::Scope scope(d.app);  // the social invitation, which no binding offers here
      ASSERT_TRUE(GameManager::Instance().initMenuScript);
      GameManager::Instance().initMenuScript->InviteSocialFriends();
    }
    EXPECT_EQ(d.text("NotAvailableDialog/Message"), InitMenuScript::kNotAvailableText);
    removeDevice(d);
  }
}

}  // namespace
}  // namespace td
