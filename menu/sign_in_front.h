// SignInFront: the sign-in front of the game, made on the start screen and kept for the whole run. It
// signs the player in again without asking from how they last signed in ("LoggedType" in Prefs), offers the
// sign-in ways (social network, guest, e-mail) and opens and closes the e-mail login, registration and
// password-reset dialogs; the dialogs' own buttons call the session manager. It also starts the menu's quick
// match. Social sign-in drives the App's SocialSdk: after the network's login it fetches the player's name
// and picture there and only then signs in to the backend — linking the signed-in account when the menu's
// link button asked for it (GameManager.LinkFbAccount), else logging in with the social account. Without a
// SocialSdk (no identity provider configured) or with one that could not be set up, the social button says
// why on screen and the other ways stay open.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/engine.h"

namespace td {

class SessionManager;

class SignInFront : public Component {
 public:
  static constexpr const char* kObjectName = "FacebookManager";

  // Scene data (the start screen's objects).
  Ref<SceneObject> socialLoginButton, guestLoginButton;
  // Says why the social sign-in does nothing on a device where no social network is set up.
  Ref<Text> socialUnavailableNotice;
  static constexpr const char* kSocialUnavailableText =
      "Social sign-in is not set up: no identity provider is configured (socialIssuer and socialClientId in "
      "tumbledash.json). Play as a guest or sign in with e-mail.";
  static constexpr const char* kProviderUnreachableText =
      "Social sign-in is not available: the identity provider could not be reached. Play as a guest or sign in "
      "with e-mail.";
  // The same, short, for the menu's link button.
  static constexpr const char* kNoProviderShortText = "Social sign-in is not set up: no identity provider is configured.";
  static constexpr const char* kProviderUnreachableShortText = "The identity provider cannot be reached now.";
  Ref<SceneObject> splashCanvas, loginCanvas;
  Ref<SceneObject> idLoginDialog, idRegisterDialog, forgetPasswordDialog;
  Ref<InputField> loginEmail, loginPassword, registerEmail, registerPassword, registerNickname, resetPasswordEmail;
  Ref<Text> loginInvalidEmailorPassword, registerInvalidInput, resetPasswordInformationText;

  bool LoggedIn = false;  // a stored social sign-in has been resumed

  void Awake() override;
  void Start() override;

  // --- the start screen's controls
  void FBLogin();
  void FBLinkAccount();
  void FBLoginWithoutLink();
  void IDLogin();
  void GuestLogin();
  void IDLoginButtonPressed();
  void showRegisterDialog();
  void showForgetPasswordDialog();
  void CloseLoginDialog();
  void CloseRegisterDialog();
  void CloseForgetPasswordDialog();
  void showLoadingCanvas();

  // Automatic sign-in from "LoggedType".
  void initSession();

  // Quick match: resets and shows the matchmaking screen with its back button, then starts the public
  // search for the table chosen in GameManager.
  void startRandomGame();

  // Sign-out: this manager's object goes at once.
  void destroy();

 private:
  SessionManager* session() const;
  void socialSignInRequest();
  // The social network's screens over the game stop its clock, and start it again when they close.
  std::function<void(bool gameShown)> pauseWhileHidden();
  void AuthCallback();
  void callApiToGetName();
  void getMyProfilePicture();
  void loadImageMy(const std::string& url);
  void signInToBackend();
  void deferInitSession();
  void resumeSession(const std::string& loggedType);
  bool initPending_ = false;
  bool socialWaitsForSetUp_ = false;  // a tap waits for the provider's set-up: later taps add no sign-in
  std::string pendingType_;  // "LoggedType" as it was when this front woke
};

// The quick match, through the current App's SignInFront when there is one, else straight through the
// session's matchmaker (a device whose start screen made no sign-in front).
void startRandomGame();

}  // namespace td
