// The start screen: the objects the session and the window rely on exist with their widgets, the
// surviving windows register themselves, the connection-lost dialog opens without a network, the loading
// screen replaces the sign-in choices after a login, and showMenu fills the menu panel.
#include <gtest/gtest.h>

#include "core/static_game_variables_controller.h"
#include "online/connection_lost_controller.h"
#include "online/reconnect_window_controller.h"
#include "session_fixture.h"

namespace td::session_test {
namespace {

class LoginSplashTest : public SessionTest {};

template <class W>
bool has(Device& d, const std::string& path) {
  // A path that finds nothing ends the test at the null check, so a missing object and a missing
  // widget both give false and the caller's message names the path.
  SceneObject* object = d.app.scenes().FindByPath(path);
  return object && object->GetComponent<W>();
}

TEST_F(LoginSplashTest, TheScreenHoldsTheObjectsTheSessionUses) {
  Device& d = addDevice("phone");
  for (const char* path : {"IdLoginDialog/EmailField", "IdLoginDialog/PasswordField", "IdRegisterDialog/EmailField",
                           "IdRegisterDialog/PasswordField", "IdRegisterDialog/NicknameField",
                           "ForgetPasswordDialog/EmailField"})
    EXPECT_TRUE(has<InputField>(d, path)) << path;
  for (const char* path : {"IdLoginDialog/InvalidEmailOrPassword", "IdRegisterDialog/InvalidInput",
                           "ForgetPasswordDialog/InformationText", "MenuCanvas/PlayerName"})
    EXPECT_TRUE(has<Text>(d, path)) << path;
  for (const char* path : {"LoginCanvas/FbLoginButton", "LoginCanvas/GuestLoginButton", "LoginCanvas/EmailLoginButton",
                           "IdLoginDialog/LoginButton", "IdLoginDialog/RegisterButton", "IdLoginDialog/ForgotPasswordButton",
                           "IdRegisterDialog/RegisterButton", "ForgetPasswordDialog/SendButton",
                           "ConnectionLostDialog/Canvas/Box/CloseAppButton"})
    EXPECT_TRUE(has<Button>(d, path)) << path;
  EXPECT_TRUE(has<Image>(d, "MenuCanvas/PlayerAvatar"));
  EXPECT_EQ(d.app.scenes().FindByPath("IdLoginDialog/PasswordField")->GetComponent<InputField>()->contentType,
            ContentType::Password);

  // Hidden until used; everything inside the portrait canvas.
  for (const char* path : {"IdLoginDialog", "IdRegisterDialog", "ForgetPasswordDialog", "SplashCanvas", "MenuCanvas",
                           "ConnectionLostDialog/Canvas", "ReconnectingWindow/Window"})
    EXPECT_FALSE(d.active(path)) << path;
  EXPECT_TRUE(d.active("LoginCanvas"));
  for (auto& root : d.app.scenes().roots()) {
    const RectTransform& r = root->rect();
    // Measures how far a root reaches from the canvas centre: its offset plus half its width. A
    // root 200 wide at x = -100 reaches 200, so it needs a canvas at least 400 wide; the 0.5
    // allows for rounding. Only roots are measured, not their children.
    EXPECT_LE(std::abs(r.anchoredPosition.x) + r.size.x / 2, kCanvasWidth / 2 + 0.5f) << root->name();
    EXPECT_LE(std::abs(r.anchoredPosition.y) + r.size.y / 2, kCanvasHeight / 2 + 0.5f) << root->name();
  }

  // Once started, the surviving parts registered themselves and the session manager has its partners.
  tick();
  GameManager& gm = d.gm();
  EXPECT_EQ(gm.sessionManager.get(), &d.manager());
  ASSERT_TRUE(gm.connectionLost);
  // The registered object is the inner Window, which starts hidden, not the ReconnectingWindow
  // root above it.
  EXPECT_EQ(gm.reconnectingWindow.get(), d.app.scenes().FindByPath("ReconnectingWindow/Window"));
  // Find() takes no app argument, so this device's app has to be made the current one before the
  // call.
  App::Scope scope(d.app);
  EXPECT_EQ(d.manager().avatarSprites.size(), StaticGameVariablesController::Find()->avatars.size());
  EXPECT_FALSE(d.manager().avatarSprites.empty());
  // These objects must be marked persistent to outlive a scene change. The lookup includes
  // inactive objects, so a hidden one is found as well.
  for (const char* name : {SessionManager::kObjectName, ConnectionLostController::kObjectName,
                           ReconnectWindowController::kObjectName, StaticGameVariablesController::kObjectName})
    EXPECT_TRUE(d.app.scenes().FindIncludingInactive(name)->persistent()) << name;
}

TEST_F(LoginSplashTest, TheConnectionLostDialogOpensWithoutANetworkAndQuits) {
  Device& d = addDevice("phone", {}, [](App& app) {
    auto platform = std::make_unique<HeadlessPlatform>();
    // The flag is set before the platform is moved into the app, because the local pointer is
    // empty afterwards.
    platform->reachable = false;
    app.setPlatform(std::move(platform));
  });
  tick();
  EXPECT_TRUE(d.active("ConnectionLostDialog/Canvas"));
  EXPECT_TRUE(d.click("ConnectionLostDialog/Canvas/Box/CloseAppButton"));
  EXPECT_TRUE(d.app.quitRequested());

  // A second device with the default platform is the counter-check: the dialog must stay closed
  // there, so it is the missing network that opened it on the first.
  Device& online = addDevice("online phone");
  tick();
  EXPECT_FALSE(online.active("ConnectionLostDialog/Canvas"));
}

TEST_F(LoginSplashTest, AFailedGuestLoginShowsTheConnectionLostDialog) {
  testing::TempDir otherServer;
  services = makeServices("FFFFF", otherServer.path());  // a backend of another title refuses ours
  Device& d = addDevice("phone");
  d.act([&] { d.manager().Login(); });
  ASSERT_TRUE(runUntil([&] { return d.active("ConnectionLostDialog/Canvas"); }));
  const auto lines = d.lines();
  // The log is copied into `lines` first, so both iterators belong to one unchanging list. The
  // heading must be found before it + 1 may be formed, and it + 1 must be checked against the end
  // before it is read.
  auto it = std::find(lines.begin(), lines.end(), "Error logging in player with custom ID:");
  ASSERT_NE(it, lines.end());
  ASSERT_NE(it + 1, lines.end());
  EXPECT_FALSE((it + 1)->empty()) << "the message follows";
}

TEST_F(LoginSplashTest, TheLoadingScreenReplacesTheChoicesAndShowMenuFillsThePanel) {
  Device& d = addDevice("phone");
  d.act([&] { d.manager().Login(); });
  ASSERT_TRUE(runUntil([&] { return d.active("SplashCanvas"); }));
  EXPECT_FALSE(d.active("LoginCanvas"));

  // Name and picture are set by hand to values the test picks, so the panel's content can be
  // traced to what showMenu reads from the game manager at the time of the call.
  d.gm().nameMy = "Lou";
  d.gm().avatarMy = namedPicture("avatar_2");
  d.act([&] { d.manager().showMenu(); });
  EXPECT_TRUE(d.active("MenuCanvas"));
  // showMenu has to hide the loading screen that the login opened, as well as show the menu.
  EXPECT_FALSE(d.active("SplashCanvas"));
  EXPECT_EQ(d.text("MenuCanvas/PlayerName"), "Lou");
  EXPECT_EQ(d.app.scenes().FindByPath("MenuCanvas/PlayerAvatar")->GetComponent<Image>()->sprite->name, "avatar_2");
}

}  // namespace
}  // namespace td::session_test
