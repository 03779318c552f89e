// Every sign-in path end to end against the in-process services: guest, e-mail (typed and stored),
// registration, password reset, social login and linking — up to the menu, with what each leaves in Prefs,
// the credential store, the backend record and the log.
#include <gtest/gtest.h>

#include <regex>

#include "core/static_strings.h"
#include "platform/engine/credential_store.h"
#include "session_fixture.h"

namespace td::session_test {
namespace {

// Runs each sign-in path on simulated devices that share one set of in-process services. A test
// adds a device, starts a sign-in by calling the manager or by filling in a dialog, and then lets
// time run until the menu or an error widget appears. Only after that does it compare the player
// record, the preferences and the log. Tests that restart the game pass the same installation
// directory to two devices in turn, so stored identifiers and credentials carry over. The social
// tests further down also need the token registered with the fake verifier before the sign-in
// begins, or the backend refuses it.
class SignInTest : public SessionTest {};

TEST_F(SignInTest, GuestLoginReachesTheMenuWithANewAccount) {
  Device& d = addDevice("phone");
  d.act([&] { d.manager().Login(); });
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));

  // The identifier must already be in the preferences when the menu opens. The pattern accepts
  // only lower-case hex digits in groups of 8, 4, 4, 4 and 12.
  const std::string identifier = d.app.prefs().GetString("unique_identifier");
  EXPECT_TRUE(std::regex_match(identifier, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
      << identifier;
  const std::string id = d.manager().myPlayerId;
  ASSERT_FALSE(id.empty());
  auto data = record(id);
  // The six digits run from 0 to 8, so Guest012345 would pass and Guest900000 would not. The match
  // covers the whole name, so extra characters at either end fail as well.
  EXPECT_TRUE(std::regex_match(data["PlayerName"], std::regex("Guest[0-8]{6}"))) << data["PlayerName"];
  EXPECT_EQ(data["LoggedType"], "Guest");
  EXPECT_EQ(data["Coins"], "5000");
  EXPECT_EQ(data["TitleFirstLogin"], "1");
  EXPECT_EQ(data["AvatarIndex"], "0");
  EXPECT_EQ(account(id)->displayName, id) << "display name is the player id";
  EXPECT_EQ(d.app.prefs().GetString("LoggedType"), "Guest");

  // The local profile comes from the loaded record.
  EXPECT_EQ(d.gm().nameMy, data["PlayerName"]);
  EXPECT_EQ(d.gm().myPlayerData.GetCoins(), 5000);
  EXPECT_TRUE(d.manager().isInMaster && d.manager().isInLobby);

  // The log says what happened, in order, and never shows the identifier whole.
  auto lines = d.lines();
  // Gives the index of the first line equal to the text, or the number of lines if there is none.
  // A missing line on the left of a comparison therefore fails it, since no index can be larger
  // than that.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  // Keeps the first eight characters and masks the rest: an identifier starting 1b4e28ba is
  // expected in the log as 1b4e28ba-****-****-****-************.
  const std::string masked = identifier.substr(0, 8) + "-****-****-****-************";
  EXPECT_LT(at("UNIQUE IDENTIFIER: " + masked), at("(new account)"));
  EXPECT_LT(at("(new account)"), at("Title Display name updated successfully " + id));
  EXPECT_LT(at("Get player data request!!"), at("MY DATA LOADED"));
  EXPECT_LT(at("MY DATA LOADED"), at("Get player data request finish!!"));
  EXPECT_LT(at("Connected to master"), at("Joined lobby"));
  // This line has no fixed place relative to the others, so comparing with the line count checks
  // only that it was logged. The cast keeps both sides signed.
  EXPECT_LT(at("Subscribed to CHAT - set online status!"), static_cast<long>(lines.size()));
  for (const auto& line : lines) EXPECT_EQ(line.find(identifier), std::string::npos) << line;
}

TEST_F(SignInTest, ASecondGuestLoginReusesTheInstallationsAccount) {
  // The directory outlives the inner block, so the second device finds what the first one stored
  // there. The player id is copied out before removeDevice, after which the reference d must not
  // be used.
  testing::TempDir installation;
  std::string first;
  {
    Device& d = addDevice("phone", installation.path());
    d.act([&] { d.manager().Login(); });
    ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
    first = d.manager().myPlayerId;
    removeDevice(d);
  }
  Device& again = addDevice("phone again", installation.path());
  again.act([&] { again.manager().Login(); });
  ASSERT_TRUE(runUntil([&] { return inMenu(again); }));
  EXPECT_EQ(again.manager().myPlayerId, first);
  EXPECT_TRUE(again.log->contains("(existing account)"));
  EXPECT_FALSE(again.log->contains("(new account)"));
  // The first run already wrote the starting values, so a second login must not set them again;
  // doing so would reset a returning player's coins.
  EXPECT_FALSE(again.log->contains("First login for this title. Set initial data"));

  Device& other = addDevice("other phone");
  other.act([&] { other.manager().Login(); });
  ASSERT_TRUE(runUntil([&] { return inMenu(other); }));
  EXPECT_NE(other.manager().myPlayerId, first) << "another installation is another guest";
}

TEST_F(SignInTest, AGuestAccountMadeElsewhereGetsTheInitialValuesOnce) {
  // Makes the account straight in the backend, so it exists but has none of the starting values
  // that a game login writes. The device then finds an existing account that still needs them.
  auto made = services->backend().loginWithCustomId("", "1b4e28ba-2fa1-11d2-883f-0016d3cca427", true);
  ASSERT_TRUE(made.ok());
  Device& d = addDevice("phone");
  // Has to be stored before Login runs, so that the device signs in with this identifier and not
  // with a fresh one.
  d.app.prefs().SetString("unique_identifier", "1b4e28ba-2fa1-11d2-883f-0016d3cca427");
  d.act([&] { d.manager().Login(); });
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  EXPECT_EQ(d.manager().myPlayerId, made->playerId);
  EXPECT_TRUE(d.log->contains("First login for this title. Set initial data"));
  EXPECT_EQ(record(made->playerId)["Coins"], "5000");
  EXPECT_EQ(record(made->playerId)["TitleFirstLogin"], "1");
}

TEST_F(SignInTest, RegistrationChecksItsInputThenSignsIn) {
  Device& d = addDevice("phone");
  d.show("IdRegisterDialog");
  struct Case {
    const char* email;
    const char* password;
    const char* nickname;
    const char* field;  // the line under the refusal names the first field in error
  };
  // Each row shows which error wins. "12345" is one character short of the minimum, while "123456"
  // just meets it, so the third row gets as far as the nickname. In the last row all three fields
  // are wrong and the e-mail is the one named.
  const Case refused[] = {
      {"Ann@example.com", "secret1", "Ann", "The e-mail address is not valid"},  // upper-case first letter
      {"ann@example.com", "12345", "Ann", "The password needs at least 6 characters"},  // five characters
      {"ann@example.com", "123456", "", "The nick name is empty"},
      {"", "", "", "The e-mail address is not valid"},  // the first field first
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.email + std::string(" / ") + c.password);
    // All three fields are typed for every row because the dialog stays open and would otherwise
    // keep the values of the row before.
    d.type("IdRegisterDialog/EmailField", c.email);
    d.type("IdRegisterDialog/PasswordField", c.password);
    d.type("IdRegisterDialog/NicknameField", c.nickname);
    ASSERT_TRUE(d.click("IdRegisterDialog/RegisterButton"));
    // Checked straight after the click with no time run in between, so the refusal has to come
    // from the form itself and not from a backend answer.
    EXPECT_TRUE(d.active("IdRegisterDialog/InvalidInput"));
    EXPECT_EQ(d.text("IdRegisterDialog/InvalidInput"), "Invalid input specified");
    EXPECT_TRUE(d.active("IdRegisterDialog/InvalidInput/FieldText"));
    EXPECT_EQ(d.text("IdRegisterDialog/InvalidInput/FieldText"), c.field);
    // Leaves time for a request that should not have been sent; had one gone out and succeeded,
    // the player id would no longer be empty.
    run(0.2);
    EXPECT_TRUE(d.manager().myPlayerId.empty());
  }

  // The refusal stays while the named field is still wrong and goes once it is valid, whatever the others hold.
  d.type("IdRegisterDialog/NicknameField", "Ann");
  EXPECT_TRUE(d.active("IdRegisterDialog/InvalidInput")) << "another field was edited";
  d.type("IdRegisterDialog/EmailField", "ann@example");
  EXPECT_TRUE(d.active("IdRegisterDialog/InvalidInput")) << "still no valid address";
  d.type("IdRegisterDialog/EmailField", "ann@example.com");
  // The last refused row left the password empty and it still is, yet the message goes, because it
  // named only the e-mail field.
  EXPECT_FALSE(d.active("IdRegisterDialog/InvalidInput"));

  d.type("IdRegisterDialog/EmailField", "ann@example.com");
  d.type("IdRegisterDialog/PasswordField", "123456");
  d.type("IdRegisterDialog/NicknameField", "Ann");
  ASSERT_TRUE(d.click("IdRegisterDialog/RegisterButton"));
  EXPECT_FALSE(d.active("IdRegisterDialog/InvalidInput")) << "hidden while the request runs";
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  const std::string id = d.manager().myPlayerId;
  auto data = record(id);
  EXPECT_EQ(data["PlayerName"], "Ann");
  EXPECT_EQ(data["LoggedType"], "EmailAccount");
  EXPECT_EQ(data["Coins"], "5000");
  EXPECT_EQ(d.gm().nameMy, "Ann");
  EXPECT_EQ(account(id)->displayName, id);
  EXPECT_EQ(d.app.prefs().GetString("email_account"), "ann@example.com");
  EXPECT_EQ(d.app.prefs().GetString("LoggedType"), "EmailAccount");
  // The password may be kept only in the credential store, while the address goes into the
  // ordinary preferences.
  EXPECT_FALSE(d.app.prefs().HasKey("password"));
  EXPECT_EQ(CredentialStore::of(d.app).get("password"), "123456");
}

TEST_F(SignInTest, ARegistrationTheBackendRefusesShowsItsMessage) {
  ASSERT_TRUE(services->backend().registerUser("", "taken@example.com", "123456").ok());
  Device& d = addDevice("phone");
  d.show("IdRegisterDialog");
  d.type("IdRegisterDialog/EmailField", "taken@example.com");
  // Six characters are enough for the form's own check, so the refusal tested here can come only
  // from the backend. That is why the test waits for the message and does not expect it right
  // after the click.
  d.type("IdRegisterDialog/PasswordField", "abcdef");
  d.type("IdRegisterDialog/NicknameField", "Bo");
  d.click("IdRegisterDialog/RegisterButton");
  ASSERT_TRUE(runUntil([&] { return d.active("IdRegisterDialog/InvalidInput"); }));
  EXPECT_EQ(d.text("IdRegisterDialog/InvalidInput"), "Email address already exists");
  EXPECT_EQ(d.text("IdRegisterDialog/InvalidInput/FieldText"), "") << "no field to name";
  EXPECT_TRUE(d.log->containsPrefix("Error registering new account with email: Email address already exists\n"));
  EXPECT_FALSE(d.app.prefs().HasKey("email_account"));
  // The backend's refusal names no field: any edit takes it away.
  d.type("IdRegisterDialog/EmailField", "other@example.com");
  EXPECT_FALSE(d.active("IdRegisterDialog/InvalidInput"));
}

TEST_F(SignInTest, TypedEmailLoginAndItsFailure) {
  auto made = services->backend().registerUser("", "cy@example.com", "right-pass");
  ASSERT_TRUE(made.ok());
  Device& d = addDevice("phone");
  d.show("IdLoginDialog");
  d.type("IdLoginDialog/EmailField", "cy@example.com");
  d.type("IdLoginDialog/PasswordField", "wrong-pass");
  d.click("IdLoginDialog/LoginButton");
  ASSERT_TRUE(runUntil([&] { return d.active("IdLoginDialog/InvalidEmailOrPassword"); }));
  EXPECT_TRUE(d.log->contains("Error logging in player with custom ID: Invalid e-mail address or password"));
  EXPECT_FALSE(d.app.prefs().HasKey("email_account"));

  // Only the password is typed again; the address from the failed attempt is still in its field.
  d.type("IdLoginDialog/PasswordField", "right-pass");
  d.click("IdLoginDialog/LoginButton");
  // The old error must go at the click, before the new answer arrives.
  EXPECT_FALSE(d.active("IdLoginDialog/InvalidEmailOrPassword"));
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  EXPECT_EQ(d.manager().myPlayerId, made->playerId);
  EXPECT_TRUE(d.log->contains("(existing account)"));
  EXPECT_TRUE(d.log->contains("First login for this title. Set initial data"));
  // The account had no name: the (empty) profile name was written.
  EXPECT_EQ(record(made->playerId).count("PlayerName"), 1u);
  EXPECT_EQ(CredentialStore::of(d.app).get("password"), "right-pass");
}

TEST_F(SignInTest, WithAStoredAccountTheTypedFieldsAreIgnored) {
  testing::TempDir installation;
  std::string id;
  {
    Device& d = addDevice("phone", installation.path());
    d.show("IdRegisterDialog");
    d.type("IdRegisterDialog/EmailField", "dee@example.com");
    d.type("IdRegisterDialog/PasswordField", "dee-secret");
    d.type("IdRegisterDialog/NicknameField", "Dee");
    d.click("IdRegisterDialog/RegisterButton");
    ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
    id = d.manager().myPlayerId;
    removeDevice(d);
  }
  Device& d = addDevice("phone restarted", installation.path());
  d.show("IdLoginDialog");
  // No account is registered under this address in this test, so reaching the menu as Dee proves
  // that the stored credentials were used.
  d.type("IdLoginDialog/EmailField", "someone.else@example.com");
  d.type("IdLoginDialog/PasswordField", "not-this");
  d.click("IdLoginDialog/LoginButton");
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  EXPECT_EQ(d.manager().myPlayerId, id);
  EXPECT_EQ(d.gm().nameMy, "Dee");
}

TEST_F(SignInTest, StoredCredentialsTheBackendRefusesAreForgotten) {
  ASSERT_TRUE(services->backend().registerUser("", "eve@example.com", "new-password").ok());
  Device& d = addDevice("phone");
  // Stored by an earlier run; the password was changed on another device since.
  d.app.prefs().SetString("email_account", "eve@example.com");
  // Both the address and the password must be stored for the first click to use them in place of
  // the typed ones. The backend refuses the old password, both entries are removed, and the second
  // click falls through to the form, whose fields still hold the right values.
  CredentialStore::of(d.app).set("password", "old-password");
  d.show("IdLoginDialog");
  d.type("IdLoginDialog/EmailField", "eve@example.com");
  d.type("IdLoginDialog/PasswordField", "new-password");
  d.click("IdLoginDialog/LoginButton");
  ASSERT_TRUE(runUntil([&] { return d.active("IdLoginDialog/InvalidEmailOrPassword"); }));
  EXPECT_FALSE(d.app.prefs().HasKey("email_account"));
  EXPECT_FALSE(CredentialStore::of(d.app).has("password"));
  // Now the typed credentials are used.
  d.click("IdLoginDialog/LoginButton");
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  EXPECT_EQ(CredentialStore::of(d.app).get("password"), "new-password");
}

TEST_F(SignInTest, AStoredAddressWithoutItsPasswordFallsBackToTheForm) {
  ASSERT_TRUE(services->backend().registerUser("", "gus@example.com", "gus-pass").ok());
  Device& d = addDevice("phone");
  d.app.prefs().SetString("email_account", "gus@example.com");  // the protected store lost the password
  d.show("IdLoginDialog");
  d.type("IdLoginDialog/EmailField", "gus@example.com");
  d.type("IdLoginDialog/PasswordField", "gus-pass");
  d.click("IdLoginDialog/LoginButton");
  // One click is enough here: without a stored password there is no stored login to try and fail
  // first.
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  EXPECT_EQ(CredentialStore::of(d.app).get("password"), "gus-pass");
}

// The answer does not tell which addresses have accounts: only the mail does, to the mailbox's owner.
TEST_F(SignInTest, PasswordResetAnswersKnownAndUnknownAddressesAlike) {
  ASSERT_TRUE(services->backend().registerUser("", "fay@example.com", "123456").ok());
  Device& d = addDevice("phone");
  d.show("ForgetPasswordDialog");
  struct Case {
    const char* email;
    const char* shown;
  };
  const Case cases[] = {{"fay@example.com", "Email sent to your address. Check your inbox"},
                        {"nobody@example.com", "Email sent to your address. Check your inbox"},
                        {"not an address", "Account with specified email doesn't exist"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email);
    d.type("ForgetPasswordDialog/EmailField", c.email);
    d.click("ForgetPasswordDialog/SendButton");
    // The previous answer has to be hidden at the click. If it stayed visible, the wait below
    // would end at once and read the text of the case before.
    EXPECT_FALSE(d.active("ForgetPasswordDialog/InformationText"));
    ASSERT_TRUE(runUntil([&] { return d.active("ForgetPasswordDialog/InformationText"); }));
    EXPECT_EQ(d.text("ForgetPasswordDialog/InformationText"), c.shown);
  }
  const auto mails = services->backend().outbox();
  // Three requests give two mails, since the malformed address gets none. The count is asserted
  // first because the lines below index into the list.
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].recipient, "fay@example.com");
  EXPECT_NE(mails[0].body.find("Your reset code: "), std::string::npos);
  EXPECT_EQ(mails[1].recipient, "nobody@example.com");
  EXPECT_EQ(mails[1].body.find("Your reset code: "), std::string::npos);
}

// ------------------------------------------------------------------------------------- social network

class SocialSignInTest : public SessionTest {
 protected:
  // Prepares both ends of a social login: the verifier learns which social id the token stands
  // for, and the device holds that token with a name and picture as if the network had delivered
  // them. Call it before LoginWithSocialNetwork. Registering the same token twice just overwrites
  // the entry.
  Device& socialDevice(const std::string& socialId, const std::string& token) {
    socialVerifier.ids[token] = socialId;
    Device& d = addDevice("phone");
    d.social->token = SocialAccessToken{socialId, token, {"public_profile", "email"}};
    d.gm().nameMy = "Gil Social";
    d.gm().avatarMyUrl = "https://pictures.example/gil.png";
    return d;
  }
};

TEST_F(SocialSignInTest, ANewSocialAccountStartsWithTheSocialProfile) {
  Device& d = socialDevice("fb-100", "social-token-gil");
  d.act([&] { d.manager().LoginWithSocialNetwork(); });
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  auto data = record(d.manager().myPlayerId);
  EXPECT_EQ(data["PlayerName"], "Gil Social");
  EXPECT_EQ(data["AvatarIndex"], "fb");
  EXPECT_EQ(data["Coins"], std::to_string(StaticStrings::initCoinsCountSocial));
  EXPECT_EQ(data["LoggedType"], "Facebook");
  EXPECT_EQ(data["FacebookID"], "fb-100");
  EXPECT_EQ(data["PlayerAvatarUrl"], "https://pictures.example/gil.png");
  EXPECT_TRUE(d.log->contains("(new account)"));
}

TEST_F(SocialSignInTest, AnExistingSocialAccountWithoutANameGetsTheSocialOne) {
  auto made = services->backend().loginWithSocialToken("", "social-token-hal", true);
  // The verifier does not know the token yet, so no account is made. Once the token is registered,
  // the same call succeeds.
  ASSERT_FALSE(made.ok()) << "unknown token";
  socialVerifier.ids["social-token-hal"] = "fb-200";
  made = services->backend().loginWithSocialToken("", "social-token-hal", true);
  ASSERT_TRUE(made.ok());
  Device& d = socialDevice("fb-200", "social-token-hal");
  d.act([&] { d.manager().LoginWithSocialNetwork(); });
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  EXPECT_EQ(d.manager().myPlayerId, made->playerId);
  EXPECT_TRUE(d.log->contains("(existing account)"));
  auto data = record(made->playerId);
  EXPECT_EQ(data["PlayerName"], "Gil Social");
  EXPECT_EQ(data["AvatarIndex"], "fb");
  EXPECT_EQ(data["Coins"], std::to_string(StaticStrings::initCoinsCountSocial)) << "first login for this title";
}

TEST_F(SocialSignInTest, AnExistingSocialAccountKeepsItsStoredName) {
  socialVerifier.ids["social-token-ida"] = "fb-300";
  auto made = services->backend().loginWithSocialToken("", "social-token-ida", true);
  ASSERT_TRUE(made.ok());
  // Fills the record as a finished first login would leave it, with a name and avatar that differ
  // from the device's social profile. If the login overwrote them, the checks below would see "Gil
  // Social" or "fb".
  const std::map<std::string, std::string> stored = {
      {"TitleFirstLogin", "1"}, {"PlayerName", "Ida Stored"}, {"AvatarIndex", "3"}};
  ASSERT_TRUE(services->backend().updateUserData(made->sessionTicket, stored, UserDataPermission::Public).ok());
  Device& d = socialDevice("fb-300", "social-token-ida");
  d.act([&] { d.manager().LoginWithSocialNetwork(); });
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  EXPECT_EQ(d.gm().nameMy, "Ida Stored");
  EXPECT_EQ(record(made->playerId)["AvatarIndex"], "3");
}

TEST_F(SocialSignInTest, ARefusedSocialLoginOpensTheConnectionLostDialog) {
  // Uses addDevice directly because socialDevice would register the token with the verifier, and
  // this one has to stay unknown.
  Device& d = addDevice("phone");
  d.social->token = SocialAccessToken{"fb-400", "forged-token", {}};
  d.act([&] { d.manager().LoginWithSocialNetwork(); });
  ASSERT_TRUE(runUntil([&] { return d.active("ConnectionLostDialog/Canvas"); }));
  EXPECT_TRUE(d.log->contains("Error logging in player with custom ID: The social network refused the access token\n"));
  EXPECT_EQ(d.scene(), "LoginSplash");
}

TEST_F(SocialSignInTest, LinkingAGuestPaysTheBonusAndSwapsTheButtons) {
  socialVerifier.ids["social-token-jo"] = "fb-500";
  Device& d = addDevice("phone");
  d.act([&] { d.manager().Login(); });
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  // The token arrives only after the guest has signed in, so the link is made from a running guest
  // session. Name and picture are set before the call because linking copies them to the menu and
  // the record.
  d.social->token = SocialAccessToken{"fb-500", "social-token-jo", {}};
  d.gm().nameMy = "Jo Social";
  d.gm().socialAvatar = namedPicture("social_picture");
  d.act([&] { d.manager().LinkSocialAccount(); });
  ASSERT_TRUE(runUntil([&] { return d.active("SocialInviteFriendsButton"); }));
  EXPECT_FALSE(d.active("SocialLinkButton"));
  EXPECT_EQ(d.text("MyName"), "Jo Social");
  EXPECT_EQ(d.app.scenes().FindByPath("MyAvatar")->GetComponent<Image>()->sprite->name, "social_picture");
  const std::string id = d.manager().myPlayerId;
  // The button can change before the backend has stored everything, so a little more time runs
  // before the record is read.
  run(0.2);
  auto data = record(id);
  EXPECT_EQ(data["Coins"], std::to_string(5000 + StaticStrings::CoinsForLinkToSocial));
  EXPECT_EQ(data["LoggedType"], "Facebook");
  EXPECT_EQ(data["AvatarIndex"], "fb");
  EXPECT_EQ(data["FacebookID"], "fb-500");
  // The leaderboard has to follow the coins: 5000 from the guest start plus the link bonus, the
  // same sum as in the record.
  EXPECT_EQ(statistic(id, StaticStrings::leaderboardName), 5000 + StaticStrings::CoinsForLinkToSocial);
  // The social account now signs in to the same player.
  EXPECT_EQ(services->backend().loginWithSocialToken("", "social-token-jo", false)->playerId, id);
}

}  // namespace
}  // namespace td::session_test
