// The start screen's sign-in front: the choices on a fresh installation, the guest button, the e-mail dialogs
// opening and closing, and signing in again without a tap from the stored "LoggedType".
#include <gtest/gtest.h>

#include "menu/sign_in_front.h"
#include "session_fixture.h"

namespace td {
namespace {

using session_test::Device;
class SignInFrontTest : public session_test::SessionTest {};

TEST_F(SignInFrontTest, AFreshInstallationChoosesAndTheGuestButtonSignsIn) {
  Device& d = addDevice("fresh");
  tick();
  EXPECT_TRUE(d.active("LoginCanvas"));
  EXPECT_FALSE(d.active("SplashCanvas"));
  EXPECT_TRUE(d.click("LoginCanvas/GuestLoginButton"));
  ASSERT_TRUE(runUntil([&] { return d.scene() == "MenuScene"; }));
  App::Scope scope(d.app);
  EXPECT_EQ(d.app.prefs().GetString("LoggedType"), "Guest");
  EXPECT_TRUE(d.gm().signInFront) << "the front survives into the menu";
}

TEST_F(SignInFrontTest, TheEmailDialogsOpenAndCloseFromTheChoices) {
  Device& d = addDevice("dialogs");
  tick();
  EXPECT_TRUE(d.click("LoginCanvas/EmailLoginButton"));
  EXPECT_TRUE(d.active("IdLoginDialog"));
  EXPECT_FALSE(d.active("LoginCanvas"));
  d.type("IdLoginDialog/EmailField", "someone@example.org");
  EXPECT_TRUE(d.click("IdLoginDialog/RegisterButton"));
  EXPECT_TRUE(d.active("IdRegisterDialog"));
  EXPECT_FALSE(d.active("IdLoginDialog"));
  EXPECT_TRUE(d.click("IdRegisterDialog/CloseButton"));
  EXPECT_TRUE(d.active("LoginCanvas"));
  EXPECT_FALSE(d.active("IdRegisterDialog"));
  EXPECT_TRUE(d.click("LoginCanvas/EmailLoginButton"));
  EXPECT_TRUE(d.click("IdLoginDialog/ForgotPasswordButton"));
  EXPECT_TRUE(d.active("ForgetPasswordDialog"));
  EXPECT_TRUE(d.click("ForgetPasswordDialog/CloseButton"));
  EXPECT_TRUE(d.click("LoginCanvas/EmailLoginButton"));
  EXPECT_TRUE(d.click("IdLoginDialog/CloseButton"));
  EXPECT_TRUE(d.active("LoginCanvas"));
  // Closing the login dialog forgets what was typed.
  SceneObject* email = d.app.scenes().FindByPath("IdLoginDialog/EmailField");
  ASSERT_NE(email, nullptr);
  EXPECT_EQ(email->GetComponent<InputField>()->text(), "");
}

TEST_F(SignInFrontTest, AStoredGuestSignInResumesWithoutATap) {
  testing::TempDir installation;
  std::string firstId;
  {
    Device& first = addDevice("first", installation.path());
    first.click("LoginCanvas/GuestLoginButton");
    ASSERT_TRUE(runUntil([&] { return first.scene() == "MenuScene"; }));
    firstId = first.manager().myPlayerId;
    removeDevice(first);
  }
  Device& again = addDevice("again", installation.path());
  tick();
  EXPECT_TRUE(again.active("SplashCanvas")) << "a returning player sees the loading screen, not the choices";
  EXPECT_FALSE(again.active("LoginCanvas"));
  ASSERT_TRUE(runUntil([&] { return again.scene() == "MenuScene"; }));
  EXPECT_EQ(again.manager().myPlayerId, firstId);
}

}  // namespace
}  // namespace td
