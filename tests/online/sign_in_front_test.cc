// The start screen's sign-in front: the choices on a fresh installation, the guest button, the e-mail dialogs
// opening and closing, and signing in again without a tap from the stored "LoggedType".
#include <gtest/gtest.h>

#include "menu/sign_in_front.h"
#include "platform/services/social_sdk.h"
#include "session_fixture.h"

namespace td {
namespace {

using session_test::Device;
// Works the start screen as a player would, clicking buttons and typing into fields by their scene
// paths, and checks which canvas or dialog is showing. Switching between dialogs is checked right
// after the click, with no tick in between, whereas a sign-in needs the devices ticked until the
// menu appears. The stored sign-in is tested by starting a second device on the data folder of the
// first.
class SignInFrontTest : public session_test::SessionTest {};

TEST_F(SignInFrontTest, AFreshInstallationChoosesAndTheGuestButtonSignsIn) {
  Device& d = addDevice("fresh");
  tick();
  EXPECT_TRUE(d.active("LoginCanvas"));
  EXPECT_FALSE(d.active("SplashCanvas"));
  EXPECT_TRUE(d.click("LoginCanvas/GuestLoginButton"));
  ASSERT_TRUE(runUntil([&] { return d.scene() == "MenuScene"; }));
  App::Scope scope(d.app);
  // This stored value is what lets the next start on the same folder sign in without a tap.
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
  // Closing the registration form leads to the choices, not back to the login dialog it was opened
  // from.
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

TEST_F(SignInFrontTest, EveryFormOpensEmptyWithoutAnEarlierRefusal) {
  Device& d = addDevice("forms");
  tick();
  // Reads a field whether or not its dialog is showing; the path must name an existing input
  // field.
  auto fieldText = [&](const char* path) { return d.app.scenes().FindByPath(path)->GetComponent<InputField>()->text(); };
  // Login: typed, left for the registration form (not closed), back to the choices, opened again.
  EXPECT_TRUE(d.click("LoginCanvas/EmailLoginButton"));
  d.type("IdLoginDialog/EmailField", "someone@example.org");
  d.type("IdLoginDialog/PasswordField", "secret");
  EXPECT_TRUE(d.click("IdLoginDialog/RegisterButton"));
  d.type("IdRegisterDialog/EmailField", "bad");
  // The refusal is visible straight after the click, without a tick. It leaves both a typed
  // address and an error mark behind for the reopened form to clear.
  EXPECT_TRUE(d.click("IdRegisterDialog/RegisterButton"));
  EXPECT_TRUE(d.active("IdRegisterDialog/InvalidInput"));
  EXPECT_TRUE(d.click("IdRegisterDialog/CloseButton"));
  EXPECT_TRUE(d.click("LoginCanvas/EmailLoginButton"));
  // The login dialog was left through its register button, so its own close button cannot be what
  // emptied these fields.
  EXPECT_EQ(fieldText("IdLoginDialog/EmailField"), "");
  EXPECT_EQ(fieldText("IdLoginDialog/PasswordField"), "");
  // Registration and reset, reached from the login dialog, open empty too.
  EXPECT_TRUE(d.click("IdLoginDialog/RegisterButton"));
  EXPECT_EQ(fieldText("IdRegisterDialog/EmailField"), "");
  EXPECT_FALSE(d.active("IdRegisterDialog/InvalidInput"));
  EXPECT_TRUE(d.click("IdRegisterDialog/CloseButton"));
  EXPECT_TRUE(d.click("LoginCanvas/EmailLoginButton"));
  EXPECT_TRUE(d.click("IdLoginDialog/ForgotPasswordButton"));
  // Leaves text in the reset form, so the last check compares a second opening with one that was
  // really used.
  d.type("ForgetPasswordDialog/EmailField", "someone@example.org");
  EXPECT_TRUE(d.click("ForgetPasswordDialog/CloseButton"));
  EXPECT_TRUE(d.click("LoginCanvas/EmailLoginButton"));
  EXPECT_TRUE(d.click("IdLoginDialog/ForgotPasswordButton"));
  EXPECT_EQ(fieldText("ForgetPasswordDialog/EmailField"), "");
}

TEST_F(SignInFrontTest, TheSocialButtonSaysWhyWhenNoSocialNetworkIsSetUp) {
  Device& d = addDevice("nosocial", {}, [](App& app) { app.provide<SocialSdk>(nullptr); });
  tick();
  ASSERT_EQ(d.app.get<SocialSdk>(), nullptr);
  // Hidden until the button is pressed, so the later check shows an effect of the click and not
  // the screen's initial state.
  EXPECT_FALSE(d.active("LoginCanvas/SocialUnavailableText"));
  EXPECT_TRUE(d.click("LoginCanvas/FbLoginButton"));
  EXPECT_TRUE(d.active("LoginCanvas/SocialUnavailableText"));
  EXPECT_EQ(d.text("LoginCanvas/SocialUnavailableText"), SignInFront::kSocialUnavailableText);
  EXPECT_TRUE(d.active("LoginCanvas/GuestLoginButton")) << "the other ways stay";
}

TEST_F(SignInFrontTest, AStoredGuestSignInResumesWithoutATap) {
  // Declared outside the block so that the folder outlives the first device and can be handed to
  // the second.
  testing::TempDir installation;
  std::string firstId;
  {
    Device& first = addDevice("first", installation.path());
    first.click("LoginCanvas/GuestLoginButton");
    ASSERT_TRUE(runUntil([&] { return first.scene() == "MenuScene"; }));
    // Copied out because the manager goes away with its device.
    firstId = first.manager().myPlayerId;
    // The first device must end before another starts on its folder, as one installation does not
    // run twice at once. The reference `first` is dead from here on, and the block keeps it from
    // being used later.
    removeDevice(first);
  }
  Device& again = addDevice("again", installation.path());
  tick();
  EXPECT_TRUE(again.active("SplashCanvas")) << "a returning player sees the loading screen, not the choices";
  EXPECT_FALSE(again.active("LoginCanvas"));
  ASSERT_TRUE(runUntil([&] { return again.scene() == "MenuScene"; }));
  // The same player id shows that the stored guest account was resumed and no new one was made.
  EXPECT_EQ(again.manager().myPlayerId, firstId);
}

}  // namespace
}  // namespace td
