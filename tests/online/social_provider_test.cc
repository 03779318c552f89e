// Social sign-in end to end against an identity provider run by the test on loopback: the game's
// OpenID Connect binding signs in through a browser stand-in, the backend checks the signed ID token against
// the provider's published keys, and the account-linking call keeps a guest's account.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/static_strings.h"
#include "menu/sign_in_front.h"
#include "platform/engine/platform_services.h"
#include "platform/net/http_client.h"
#include "platform/services/chat_service.h"
#include "platform/services/oidc_social_sdk.h"
#include "online/session_fixture.h"
#include "online/test_identity_provider.h"
#include "server/id_token_verifier.h"

namespace td::session_test {
namespace {

constexpr const char* kClientId = "tumbledash-desktop";

// Pictures "arrive" at once, each a picture named by its address, so that the test can tell which one the
// game shows.
class PicturePlatform : public HeadlessPlatform {
 public:
  void downloadPicture(const std::string& url, std::function<void(Picture)> done) override {
    downloads.push_back(url);
    if (done) done(namedPicture(url));
  }
};

class SocialProviderTest : public SessionTest {
 protected:
  SocialProviderTest()
      : verifier(IdTokenVerifierSettings{provider.issuer(), kClientId}, clock,
                 httpGetBody,
                 [this](const std::string& line) {
                   std::lock_guard lock(problemsMutex);
                   problems.push_back(line);
                 }) {
    HostedServicesSettings settings;
    settings.dataDir = serverDir.path().string();
    settings.backend.passwordHash = PasswordHashSettings::minimum();
    settings.social = &verifier;
    services = std::make_shared<HostedServices>(std::move(settings));
    provider.addUser("ann", {"ann-sub-7", "Ann Provider", provider.issuer() + "/pictures/ann.png"});
  }
  ~SocialProviderTest() override {
    browser.join();
    devices.clear();
  }

  // A device whose social network is the provider, opened in the browser stand-in.
  Device& providerDevice(const std::string& name, const std::filesystem::path& installation = {}) {
    Device& d = addDevice(name, installation, [this](App& app) {
      app.setPlatform(std::make_unique<PicturePlatform>());
      app.provide<SocialSdk>(std::make_shared<OidcSocialSdk>(
          app, OidcSettings{provider.issuer(), kClientId, 300},
          [this](const std::string& url) { browser.open(url); }));
    });
    EXPECT_TRUE(waitFor([&] { return d.app.get<SocialSdk>()->isInitialized(); })) << "discovery";
    return d;
  }
  // Ticks the devices, in real time as well: the provider and the browser answer on their own threads.
  bool waitFor(const std::function<bool()>& done, double realSeconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  static size_t lineIndex(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
  }

  testing::TestIdentityProvider provider{kClientId};
  testing::BrowserStandIn browser;
  SystemServiceClock clock;
  std::mutex problemsMutex;
  std::vector<std::string> problems;
  IdTokenVerifier verifier;
};

TEST_F(SocialProviderTest, ASignInShowsTheProvidersNameAndPictureAndComesBackToTheSameAccount) {
  browser.login = "ann";
  const std::string picture = provider.issuer() + "/pictures/ann.png";
  std::string firstId;
  for (const char* name : {"first", "second"}) {
    SCOPED_TRACE(name);
    Device& d = providerDevice(name);
    ASSERT_TRUE(d.click("LoginCanvas/FbLoginButton"));
    ASSERT_TRUE(waitFor([&] { return d.scene() == "MenuScene" && !d.manager().myPlayerId.empty(); }));
    ASSERT_TRUE(waitFor([&] { return record(d.manager().myPlayerId)["PlayerName"] == "Ann Provider"; }));
    const std::string id = d.manager().myPlayerId;
    const auto lines = d.lines();
    // The granted permissions are logged, one a line, and the ID token never is.
    for (const char* line : {"ann-sub-7", "openid", "profile", "email"})
      EXPECT_TRUE(d.log->contains(line)) << line;
    auto token = d.app.get<SocialSdk>()->currentAccessToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->userId, "ann-sub-7");
    for (const auto& line : lines) EXPECT_EQ(line.find(token->tokenString), std::string::npos) << line;
    // Name and picture come from the provider before the backend sign-in starts.
    EXPECT_LT(lineIndex(lines, "My name Ann Provider"), lineIndex(lines, "PlayFabId: "));
    EXPECT_LT(lineIndex(lines, "My avatar " + picture), lineIndex(lines, "PlayFabId: "));
    EXPECT_EQ(d.gm().nameMy, "Ann Provider");
    ASSERT_TRUE(d.gm().avatarMy);
    EXPECT_EQ(d.gm().avatarMy->name, picture) << "the provider's picture is the player's";
    auto data = record(id);
    EXPECT_EQ(data["AvatarIndex"], "fb");
    EXPECT_EQ(data["FacebookID"], "ann-sub-7");
    EXPECT_EQ(data["PlayerAvatarUrl"], picture);
    EXPECT_EQ(d.app.prefs().GetString("LoggedType", ""), "Facebook");
    if (firstId.empty()) {
      firstId = id;
      EXPECT_TRUE(d.log->contains("(new account)"));
    } else {
      EXPECT_EQ(id, firstId) << "the same provider account is the same player";
      EXPECT_TRUE(d.log->contains("(existing account)"));
    }
  }
  browser.join();
  for (const auto& page : browser.pages()) EXPECT_NE(page.find("Signed in to Tumbledash"), std::string::npos);
  EXPECT_EQ(provider.tokensIssued(), 2);
  EXPECT_EQ(provider.keyFetches(), 1) << "the published keys are cached";
}

TEST_F(SocialProviderTest, TheBackendRefusesTokensItCannotTrust) {
  testing::SigningKey stranger("stranger-key");
  const int64_t now = testing::TestIdentityProvider::nowSeconds();
  const auto claims = [&](auto change) {
    nlohmann::json c = provider.claimsFor("bea-sub");
    change(c);
    return c;
  };
  const auto same = [](nlohmann::json&) {};
  const std::string unsignedToken =
      base64UrlEncode(R"({"alg":"none","kid":"provider-key-1"})") + "." + base64UrlEncode(provider.claimsFor("bea-sub").dump()) + ".";
  struct Case {
    const char* what;
    std::string token;
  } cases[] = {
      {"signed by another key", stranger.sign(claims(same))},
      {"signed by another key under the provider's key id", stranger.sign(claims(same), provider.key().kid())},
      {"for another audience", provider.key().sign(claims([](auto& c) { c["aud"] = "another-game"; }))},
      {"from another issuer", provider.key().sign(claims([](auto& c) { c["iss"] = "http://127.0.0.1:1"; }))},
      {"expired", provider.key().sign(claims([&](auto& c) { c["exp"] = now - 3600; }))},
      {"without an expiry", provider.key().sign(claims([](auto& c) { c.erase("exp"); }))},
      {"issued in the future", provider.key().sign(claims([&](auto& c) { c["iat"] = now + 3600; }))},
      {"naming nobody", provider.key().sign(claims([](auto& c) { c.erase("sub"); }))},
      {"unsigned", unsignedToken},
      {"not a token", "bea-sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = services->backend().loginWithSocialToken("", c.token, true);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ServiceErrorCode::InvalidCredentials);
  }
  // The same claims, properly signed, are believed: the refusals above are the token's faults.
  auto accepted = services->backend().loginWithSocialToken("", provider.key().sign(claims(same)), true);
  ASSERT_TRUE(accepted.ok());
  EXPECT_EQ(account(accepted->playerId)->socialId, "bea-sub");
  EXPECT_LE(provider.keyFetches(), 2) << "unknown key ids do not fetch the keys again and again";
  std::lock_guard lock(problemsMutex);
  EXPECT_FALSE(problems.empty()) << "each refusal says why";
}

// The keys fetched ahead serve the first login without a fetch of its own; a fetch ahead that failed (the
// provider down at the start) leaves the first login free to fetch them itself.
TEST_F(SocialProviderTest, KeysFetchedAheadServeTheFirstLogin) {
  const std::string token = provider.key().sign(provider.claimsFor("cid-sub"));
  verifier.fetchKeysAhead();
  EXPECT_EQ(provider.keyFetches(), 1);
  EXPECT_EQ(verifier.socialUserIdFor(token), "cid-sub");
  EXPECT_EQ(provider.keyFetches(), 1) << "the login used the keys fetched ahead";

  bool down = true;
  int fetches = 0;
  IdTokenVerifier later(IdTokenVerifierSettings{provider.issuer(), kClientId}, clock,
                        [&](const std::string& url, std::string* why) -> std::optional<std::string> {
                          ++fetches;
                          if (down) {
                            *why = "unreachable";
                            return std::nullopt;
                          }
                          return httpGetBody(url, why);
                        });
  later.fetchKeysAhead();
  EXPECT_EQ(fetches, 1);
  down = false;
  EXPECT_EQ(later.socialUserIdFor(token), "cid-sub") << "the failed fetch ahead did not hold the login back";
  EXPECT_GT(fetches, 1);
}

TEST_F(SocialProviderTest, LinkingKeepsTheGuestsCoinsAndId) {
  browser.login = "ann";
  Device& d = providerDevice("guest");
  ASSERT_TRUE(d.click("LoginCanvas/GuestLoginButton"));
  ASSERT_TRUE(waitFor([&] { return d.scene() == "MenuScene" && d.gm().myPlayerData.loaded(); }));
  const std::string guestId = d.manager().myPlayerId;
  const std::string coinsBefore = record(guestId)["Coins"];
  ASSERT_FALSE(coinsBefore.empty());
  d.act([&] { d.gm().signInFront->FBLinkAccount(); });
  ASSERT_TRUE(waitFor([&] { return record(guestId)["FacebookID"] == "ann-sub-7"; }));
  ASSERT_TRUE(waitFor([&] { return !d.active("SocialLinkButton"); }));
  EXPECT_EQ(d.manager().myPlayerId, guestId) << "linking keeps the signed-in account";
  const auto lines = d.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("PlayFabId: ") != std::string::npos; }),
            1)
      << "no second login: the guest's session is the one linked";
  auto data = record(guestId);
  EXPECT_EQ(data["Coins"], std::to_string(std::stoll(coinsBefore) + StaticStrings::CoinsForLinkToSocial));
  EXPECT_EQ(data["PlayerName"], "Ann Provider");
  EXPECT_EQ(data["AvatarIndex"], "fb");
  EXPECT_TRUE(d.active("SocialInviteFriendsButton"));

  // Signing in with the provider later reaches the same account, and its coins were paid once.
  Device& again = providerDevice("again");
  ASSERT_TRUE(again.click("LoginCanvas/FbLoginButton"));
  ASSERT_TRUE(waitFor([&] { return again.scene() == "MenuScene" && !again.manager().myPlayerId.empty(); }));
  EXPECT_EQ(again.manager().myPlayerId, guestId);
  run(1);
  EXPECT_EQ(record(guestId)["Coins"], data["Coins"]);
}

// The redirect listener believes only its own sign-in: another "state" is dropped, and the provider's refusal
// ends the sign-in with nobody logged in and the sign-in buttons usable again.
TEST_F(SocialProviderTest, TheRedirectEndsOnlyItsOwnSignIn) {
  std::vector<HttpReply> answers;
  std::mutex answersMutex;
  std::thread visitor;
  Device& d = addDevice("phone", {}, [&](App& app) {
    app.provide<SocialSdk>(std::make_shared<OidcSocialSdk>(
        app, OidcSettings{provider.issuer(), kClientId, 300}, [&](const std::string& url) {
          const auto query = formDecode(url.substr(url.find('?') + 1));
          std::string redirect, state;
          for (const auto& [k, v] : query) {
            if (k == "redirect_uri") redirect = v;
            if (k == "state") state = v;
          }
          visitor = std::thread([&answers, &answersMutex, redirect, state] {
            for (const std::string& q : {formEncode({{"code", "stolen"}, {"state", "not-" + state}}),
                                         formEncode({{"error", "access_denied"}, {"state", state}})}) {
              HttpReply r = httpFetch(HttpRequest{.url = redirect + "?" + q});
              std::lock_guard lock(answersMutex);
              answers.push_back(r);
            }
          });
        }));
  });
  ASSERT_TRUE(waitFor([&] { return d.app.get<SocialSdk>()->isInitialized(); }));
  ASSERT_TRUE(d.click("LoginCanvas/FbLoginButton"));
  ASSERT_TRUE(waitFor([&] { return d.log->contains("User cancelled login"); }));
  visitor.join();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].status, 400) << "another sign-in's redirect";
  EXPECT_EQ(answers[1].status, 200);
  EXPECT_NE(answers[1].body.find("Sign-in not completed"), std::string::npos);
  EXPECT_TRUE(d.log->contains("Sign-in redirect dropped: it is not the one this game started"));
  EXPECT_TRUE(d.log->contains("Sign-in failed: the provider answered access_denied"));
  EXPECT_FALSE(d.app.get<SocialSdk>()->isLoggedIn());
  EXPECT_EQ(provider.tokensIssued(), 0);
  EXPECT_EQ(d.scene(), "LoginSplash");
  EXPECT_TRUE(d.active("LoginCanvas/GuestLoginButton"));
}

// A provider that cannot be reached: the social button says so, and the guest sign-in still works.
TEST_F(SocialProviderTest, AnUnreachableProviderIsShownAsTheReason) {
  Device& d = addDevice("offline", {}, [](App& app) {
    app.provide<SocialSdk>(std::make_shared<OidcSocialSdk>(app, OidcSettings{"http://127.0.0.1:1", kClientId, 300},
                                                           [](const std::string&) {}));
  });
  ASSERT_TRUE(waitFor([&] { return d.log->containsPrefix("Identity provider http://127.0.0.1:1 unusable"); }))
      << ::testing::PrintToString(d.lines());
  EXPECT_TRUE(d.click("LoginCanvas/FbLoginButton"));
  EXPECT_TRUE(d.active("LoginCanvas/SocialUnavailableText"));
  EXPECT_EQ(d.text("LoginCanvas/SocialUnavailableText"), SignInFront::kProviderUnreachableText);
  // The tap tries the provider's set-up again.
  ASSERT_TRUE(waitFor([&] {
    const auto lines = d.lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
             return l.rfind("Identity provider http://127.0.0.1:1 unusable", 0) == 0;
           }) == 2;
  }));
  ASSERT_TRUE(d.click("LoginCanvas/GuestLoginButton"));
  EXPECT_TRUE(waitFor([&] { return d.scene() == "MenuScene"; }));
}

// A social network whose set-up ends when the test says, as a provider that answers its discovery slowly.
class HeldSetupSdk : public SocialSdk {
 public:
  void init(std::function<void()> onInitialised, std::function<void(bool)>) override {
    started_ = true;
    if (onInitialised) waiting_.push_back(std::move(onInitialised));
  }
  bool isInitialized() const override { return initialised_; }
  bool isInitializing() const override { return started_ && !ended_; }
  void logInWithReadPermissions(const std::vector<std::string>&, std::function<void()>) override { ++logins; }
  void end(bool ok) {
    ended_ = true;
    initialised_ = ok;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& f : waiting) f();
  }
  int logins = 0;

 private:
  bool started_ = false, ended_ = false, initialised_ = false;
  std::vector<std::function<void()>> waiting_;
};

// A tap on the social button before the provider's set-up has ended is not answered "cannot be reached": the
// sign-in starts when the set-up succeeds (once, however often the button was tapped meanwhile), and the
// reason is shown only when it fails.
TEST_F(SocialProviderTest, ATapDuringTheProvidersSetUpWaitsForItsEnd) {
  for (bool reachable : {true, false}) {
    SCOPED_TRACE(reachable ? "the set-up succeeds" : "the set-up fails");
    auto sdk = std::make_shared<HeldSetupSdk>();
    Device& d = addDevice(reachable ? "slow" : "down", {}, [sdk](App& app) { app.provide<SocialSdk>(sdk); });
    ASSERT_TRUE(waitFor([&] { return d.active("LoginCanvas/FbLoginButton"); }));
    ASSERT_TRUE(sdk->isInitializing());
    EXPECT_TRUE(d.click("LoginCanvas/FbLoginButton"));
    tick();
    EXPECT_TRUE(d.click("LoginCanvas/FbLoginButton"));
    tick();
    EXPECT_FALSE(d.active("LoginCanvas/SocialUnavailableText"));
    EXPECT_EQ(sdk->logins, 0);
    {
      App::Scope scope(d.app);
      sdk->end(reachable);
    }
    tick();
    EXPECT_EQ(sdk->logins, reachable ? 1 : 0);
    EXPECT_EQ(d.active("LoginCanvas/SocialUnavailableText"), !reachable);
    removeDevice(d);
  }
}

// Keeps the private messages a device receives and passes every event on to the session's listener.
class MessageTap : public ChatServiceListener {
 public:
  explicit MessageTap(ChatServiceListener* next) : next_(next) {}
  void onConnected() override { if (next_) next_->onConnected(); }
  void onDisconnected() override { if (next_) next_->onDisconnected(); }
  void onChatStateChange(ChatState s) override { if (next_) next_->onChatStateChange(s); }
  void onSubscribed(const std::vector<std::string>& c, const std::vector<bool>& r) override {
    if (next_) next_->onSubscribed(c, r);
  }
  void onUnsubscribed(const std::vector<std::string>& c) override { if (next_) next_->onUnsubscribed(c); }
  void onStatusUpdate(const std::string& u, int s, bool g, const std::string& m) override {
    if (next_) next_->onStatusUpdate(u, s, g, m);
  }
  void onPrivateMessage(const std::string& sender, const std::string& message, const std::string& channel) override {
    received.emplace_back(sender, message);
    if (next_) next_->onPrivateMessage(sender, message, channel);
  }
  std::vector<std::pair<std::string, std::string>> received;

 private:
  ChatServiceListener* next_;
};

// The binding's invitations are the game's own chat messages, and a shared link goes to the clipboard and the
// browser.
TEST_F(SocialProviderTest, InvitationsTravelAsTheGamesOwnMessagesAndLinksAreShared) {
  Device& a = providerDevice("inviter");
  Device& b = providerDevice("invited");
  for (Device* d : {&a, &b}) ASSERT_TRUE(d->click("LoginCanvas/GuestLoginButton"));
  ASSERT_TRUE(waitFor([&] { return a.app.get<ChatService>()->canChat() && b.app.get<ChatService>()->canChat(); }));
  ChatService& bChat = *b.app.get<ChatService>();
  ChatServiceListener* session = bChat.listener();
  MessageTap tap(session);
  bChat.setListener(&tap);
  SocialSdk& sdk = *a.app.get<SocialSdk>();

  std::vector<AppRequestResult> results;
  a.act([&] {
    sdk.appRequest("Come and play", std::vector<std::string>{b.manager().myPlayerId},
                   [&](const AppRequestResult& r) { results.push_back(r); });
    sdk.appRequest("Come and play", std::nullopt, [&](const AppRequestResult& r) { results.push_back(r); });
  });
  ASSERT_TRUE(waitFor([&] { return results.size() == 2 && !tap.received.empty(); }));
  EXPECT_FALSE(results[0].cancelled);
  EXPECT_EQ(results[0].error, "");
  EXPECT_NE(results[0].rawResult.find(b.manager().myPlayerId), std::string::npos);
  EXPECT_EQ(tap.received[0], std::make_pair(a.manager().myPlayerId, std::string("Come and play")));
  EXPECT_TRUE(results[1].cancelled) << "nobody named: nobody to pick from";
  bChat.setListener(session);

  std::optional<ShareResult> shared;
  const std::string link = "https://tumbledash.example/join?room=12345678";
  a.act([&] { sdk.shareLink(link, "Tumbledash", "", [&](const ShareResult& r) { shared = r; }); });
  ASSERT_TRUE(waitFor([&] { return shared.has_value(); }));
  EXPECT_FALSE(shared->cancelled);
  EXPECT_EQ(shared->error, "");
  auto& platform = static_cast<HeadlessPlatform&>(a.app.platform());
  EXPECT_EQ(platform.shared, std::vector<std::string>{link});
  EXPECT_EQ(platform.openedUrls, std::vector<std::string>{link});
}

// The provider's token lives only in the run that signed in: the next start of the same installation shows
// the sign-in choices again instead of waiting on the loading screen, and one more tap signs in to the same
// account.
TEST_F(SocialProviderTest, ANewRunOfASocialInstallationAsksAgainAndReachesTheSameAccount) {
  browser.login = "ann";
  testing::TempDir installation;
  std::string firstId;
  {
    Device& first = providerDevice("first", installation.path());
    ASSERT_TRUE(first.click("LoginCanvas/FbLoginButton"));
    ASSERT_TRUE(waitFor([&] { return first.scene() == "MenuScene" && !first.manager().myPlayerId.empty(); }));
    firstId = first.manager().myPlayerId;
    removeDevice(first);
  }
  Device& again = providerDevice("again", installation.path());
  ASSERT_TRUE(waitFor([&] { return again.active("LoginCanvas"); }));
  EXPECT_FALSE(again.active("SplashCanvas"));
  EXPECT_TRUE(again.log->contains("The stored social sign-in cannot resume: sign in again"));
  ASSERT_TRUE(again.click("LoginCanvas/FbLoginButton"));
  ASSERT_TRUE(waitFor([&] { return again.scene() == "MenuScene" && !again.manager().myPlayerId.empty(); }));
  EXPECT_EQ(again.manager().myPlayerId, firstId);
}

}  // namespace
}  // namespace td::session_test
