// OidcSocialSdk: the game's SocialSdk bound to an OpenID Connect identity provider, the way a desktop
// program signs in with one: the authorization-code flow with PKCE (S256) in the system browser, ended by a
// redirect to a loopback address the game listens on for that one sign-in.
//
//   init            fetches ISSUER/.well-known/openid-configuration (authorization and token endpoints; its
//                   "issuer" must be the configured one); initialised when both endpoints are http(s). After a
//                   failed set-up a later init tries again.
//   logInWithReadPermissions
//                   asks for "openid" plus "profile" for "public_profile" and "email" for "email"; opens the
//                   authorization address with `openBrowser`, takes the redirect on 127.0.0.1 (random port,
//                   path /callback, checked "state"), redeems the code with the PKCE verifier at the token
//                   endpoint and keeps the ID token when its "nonce", "iss" and "aud" are this sign-in's. A
//                   sign-in that is refused, fails or is not finished within `signInTimeoutSeconds` ends with
//                   nobody logged in. A new sign-in ends one still waiting.
//   currentAccessToken
//                   userId: the token's "sub"; tokenString: the ID token itself (the backend verifies it and
//                   never takes an id from the game); permissions: the scopes granted.
//   graphQuery      "me?fields=name" answers {"name": …} and "/me?fields=picture…" answers
//                   {"picture":{"data":{"url": …}}}, both from the ID token's claims ("name", else
//                   "preferred_username"; "picture").
//   appRequest      the game's own invitation: `message` as a chat private message to each recipient (player
//                   ids) through the App's ChatService; with no recipients there is nobody to pick from here,
//                   so it answers cancelled.
//   shareLink       copies the link (the platform's share) and opens it in the browser.
//
// Settings: issuer and clientId (required), signInTimeoutSeconds [300]. Network calls run on one worker
// thread and the redirect listener's thread; every callback runs on the App's thread between frames. The
// ID token is a secret: it is never logged. Owned by the App (App::provide<SocialSdk>); its threads end with it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/social_sdk.h"

namespace td {

class App;

struct OidcSettings {
  std::string issuer;
  std::string clientId;
  double signInTimeoutSeconds = 300;
};

class OidcSocialSdk final : public SocialSdk {
 public:
  using OpenBrowser = std::function<void(const std::string& url)>;

  OidcSocialSdk(App& app, OidcSettings settings, OpenBrowser openBrowser);
  ~OidcSocialSdk() override;
  OidcSocialSdk(const OidcSocialSdk&) = delete;
  OidcSocialSdk& operator=(const OidcSocialSdk&) = delete;

  void init(std::function<void()> onInitialised, std::function<void(bool gameShown)> onHideGame) override;
  bool isInitialized() const override;
  bool isInitializing() const override;
  void activateApp() override;
  void logInWithReadPermissions(const std::vector<std::string>& permissions, std::function<void()> callback) override;
  bool isLoggedIn() const override;
  std::optional<SocialAccessToken> currentAccessToken() const override;
  void graphQuery(const std::string& query, GraphMethod method,
                  std::function<void(const GraphResult&)> callback) override;
  void appRequest(const std::string& message, const std::optional<std::vector<std::string>>& recipients,
                  std::function<void(const AppRequestResult&)> callback) override;
  void shareLink(const std::string& contentUrl, const std::string& contentTitle, const std::string& contentDescription,
                 std::function<void(const ShareResult&)> callback) override;

  // The scopes asked for the game's permission names (always "openid" first).
  static std::string scopesFor(const std::vector<std::string>& permissions);

 private:
  struct State;
  struct Attempt;
  // Ends the sign-in `generation` if it is the waiting one: its listener stops and its callback runs (nobody
  // newly logged in).
  void finishAttempt(uint64_t generation);
  std::shared_ptr<State> state_;
};

}  // namespace td
