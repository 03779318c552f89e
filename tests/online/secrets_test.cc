// No secret of a session — the realtime token, the e-mail account's password, the social access token —
// appears in the log, in Prefs or in any file of the device in clear text.
#include <gtest/gtest.h>

#include "platform/engine/credential_store.h"
#include "session_fixture.h"

namespace td::session_test {
namespace {

// Signs in one device by e-mail registration and another through the social network, then searches
// their log lines and the files below their data folders for the secrets of both. everyFileOf
// joins the bytes of all regular files into one string, subfolders included, so a file added later
// is covered without being named here. The remaining checks show that the search had something to
// find: the tokens arrived, the password is stored and Prefs reached the disk.
std::string everyFileOf(const std::filesystem::path& dir) {
  std::string all;
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) all += fileBytes(entry.path());
  return all;
}

class SecretsTest : public SessionTest {};

TEST_F(SecretsTest, NoTokenOrPasswordInTheLogPrefsOrFiles) {
  const std::string password = "Pw-4f9e2c-only-here";
  const std::string socialToken = "social-token-7d1a55b0";
  // The verifier must know the token before the login; the id is the one the device's SDK reports
  // below.
  socialVerifier.ids[socialToken] = "fb-900";

  testing::TempDir emailDir, socialDir;
  Device& email = addDevice("e-mail", emailDir.path());
  email.show("IdRegisterDialog");
  email.type("IdRegisterDialog/EmailField", "kim@example.com");
  email.type("IdRegisterDialog/PasswordField", password);
  email.type("IdRegisterDialog/NicknameField", "Kim");
  email.click("IdRegisterDialog/RegisterButton");

  Device& social = addDevice("social", socialDir.path());
  social.social->token = SocialAccessToken{"fb-900", socialToken, {"public_profile"}};
  social.act([&] { social.manager().LoginWithSocialNetwork(); });

  ASSERT_TRUE(runUntil([&] { return email.scene() == "MenuScene" && social.scene() == "MenuScene"; }));
  const std::string emailToken = email.manager().authToken;
  const std::string socialRoomToken = social.manager().authToken;
  // An empty secret would be found at position 0 of every string, so the searches below need real
  // values.
  ASSERT_FALSE(emailToken.empty());
  ASSERT_FALSE(socialRoomToken.empty());
  ASSERT_EQ(CredentialStore::of(email.app).get("password"), password) << "kept for the automatic login";

  const std::vector<std::string> secrets = {password, socialToken, emailToken, socialRoomToken};
  for (Device* d : {&email, &social}) {
    SCOPED_TRACE(d->app.name());
    EXPECT_TRUE(d->log->contains("Room service token received"));
    for (const auto& line : d->lines())
      for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    const std::string files = everyFileOf(d->app.dataDir());
    for (const auto& secret : secrets) EXPECT_EQ(files.find(secret), std::string::npos) << secret;
  }
  // The address is stored readable, which shows that a plain search does find text kept in this
  // file.
  EXPECT_NE(fileBytes(email.app.prefs().file()).find("kim@example.com"), std::string::npos) << "Prefs were saved";
  EXPECT_FALSE(email.app.prefs().HasKey("password"));
  EXPECT_TRUE(std::filesystem::exists(emailDir.path() / CredentialStore::kSealedFileName));
}

}  // namespace
}  // namespace td::session_test
