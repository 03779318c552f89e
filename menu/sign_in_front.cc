/*
 * Carries a sign-in from the stored type or a button press to the session manager. Awake either
 * waits for the social SDK's set-up or leaves the resumption to Start, and both ways end in
 * resumeSession, which branches on the type. A social sign-in takes a longer path:
 * socialSignInRequest, the provider's login, AuthCallback, then the name and picture queries,
 * whose picture answer triggers signInToBackend. SDK callbacks hold a Ref to the front and test
 * it, since the object may be destroyed before they run. GameManager carries the state shared with
 * other classes, such as LinkFbAccount, which chooses between linking and logging in.
 */
#include "menu/sign_in_front.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/game_manager.h"
#include "online/session_manager.h"
#include "online/room_matchmaker.h"
#include "platform/services/social_sdk.h"

namespace td {

namespace {
void clear(const Ref<InputField>& field) {
  // Empties the field without raising its change event, so no listener takes the reset for typing.
  if (field) field->SetTextWithoutNotify("");
}
void setClickable(const Ref<SceneObject>& object, bool on) {
  if (!object) return;
  if (auto* b = object->GetComponent<Button>()) b->interactable = on;
}
}  // namespace

void SignInFront::Awake() {
  app().log().info("FBManager awake");
  GameManager& gm = GameManager::Instance();
  gm.signInFront = this;
  app().scenes().DontDestroyOnLoad(gameObject());
  // With the flag still set by an earlier front, this one registers itself and stops: no SDK
  // set-up and no second automatic sign-in.
  if (gm.logged) return;
  SocialSdk* sdk = app().get<SocialSdk>();
  if (sdk && sdk->isInitialized()) {
    sdk->activateApp();
    deferInitSession();
  } else if (sdk) {
    Ref<SignInFront> self(this);
    sdk->init(
        [self] {
          if (!self) return;
          SocialSdk* s = self->app().get<SocialSdk>();
          if (s && s->isInitialized()) {
            s->activateApp();
            self->initSession();
          } else {
            self->app().log().error("The social network could not be initialised");
            // Only a social sign-in needs the network: a stored guest or e-mail sign-in still resumes.
            if (self->app().prefs().GetString("LoggedType", "") != "Facebook") self->initSession();
          }
        },
        pauseWhileHidden());
  } else {
    // No social network on this device: the stored guest or e-mail sign-in still resumes.
    deferInitSession();
  }
  // Says that the automatic sign-in has been set going, not that it succeeded; the set-up's
  // callback or Start may still have to carry it out.
  gm.logged = true;
}

void SignInFront::Start() {
  app().log().info("FBManager start");
  GameManager::Instance().signInFront = this;
  // The exchange clears the flag while reading it, so the deferred sign-in is carried out once.
  if (std::exchange(initPending_, false)) resumeSession(pendingType_);
}

void SignInFront::deferInitSession() {
  // Decided from what is stored now, carried out once the session manager made before this object has
  // started; a sign-in the player starts meanwhile does not make it sign in twice.
  initPending_ = true;
  // If no type is stored now, Start finds nothing to resume, even when a sign-in has written the
  // key in between.
  pendingType_ = app().prefs().GetString("LoggedType", "");
}

SessionManager* SignInFront::session() const {
  // The registered manager comes first; the search by object name also finds one that is inactive.
  // The result can be null, and the callers here check it.
  if (auto* p = GameManager::Instance().sessionManager.get()) return p;
  if (SceneObject* o = app().scenes().FindIncludingInactive("PlayFabManager")) return o->GetComponent<SessionManager>();
  return nullptr;
}

void SignInFront::initSession() { resumeSession(app().prefs().GetString("LoggedType", "")); }

// A type that matches none of the three branches, as on a first start, does nothing.
void SignInFront::resumeSession(const std::string& type) {
  app().log().info("FbManager init session");
  SessionManager* s = session();
  if (type == "Facebook") {
    SocialSdk* sdk = app().get<SocialSdk>();
    // A missing SDK and a missing token end alike, in the branch that brings back the sign-in
    // choices.
    if (auto token = sdk ? sdk->currentAccessToken() : std::nullopt) {
      GameManager::Instance().socialIdMy = token->userId;
      // The name's answer is not waited for: the backend sign-in follows the picture's answer,
      // whichever comes first.
      callApiToGetName();
      getMyProfilePicture();
      // Set before the backend has answered. From here on FBLogin goes to the matchmaker, while
      // IDLogin and GuestLogin do nothing.
      LoggedIn = true;
    } else {
      // The provider's token lives only as long as the run that signed in: a new run signs in again.
      app().log().error("The stored social sign-in cannot resume: sign in again");
      setActive(splashCanvas, false);
      setActive(loginCanvas, true);
    }
  } else if (type == "Guest") {
    // Guest and e-mail resumption leave LoggedIn alone, so a social sign-in or link can still be
    // requested afterwards.
    if (s) s->Login();
  } else if (type == "EmailAccount") {
    if (s) s->LoginWithEmailAccount();
  }
}

std::function<void(bool)> SignInFront::pauseWhileHidden() {
  return [self = Ref<SignInFront>(this)](bool gameShown) {
    // Scale 0 freezes the game clock while the provider's screen covers the game, and 1 lets it
    // run again.
    if (self) self->app().clock().setTimeScale(gameShown ? 1.0f : 0.0f);
  };
}

// Handles three states in turn: set-up still running (wait for it), no usable SDK (show why and
// try the set-up again), and ready (open the provider's login).
void SignInFront::socialSignInRequest() {
  SocialSdk* sdk = app().get<SocialSdk>();
  if (sdk && sdk->isInitializing()) {
    // A tap before the provider's set-up has ended (right after the start): the sign-in goes on when it has,
    // or says then that the provider cannot be reached. Further taps meanwhile add nothing, so that one
    // sign-in (one browser) follows.
    if (socialWaitsForSetUp_) return;
    socialWaitsForSetUp_ = true;
    app().log().info("Social sign-in waits for the identity provider's set-up");
    Ref<SignInFront> self(this);
    sdk->init(
        [self] {
          if (!self) return;
          // Cleared before the request is repeated. Were it still set and another set-up running,
          // the repeat would return at the check above and the tap would be lost.
          self->socialWaitsForSetUp_ = false;
          self->socialSignInRequest();
        },
        pauseWhileHidden());
    return;
  }
  if (!sdk || !sdk->isInitialized()) {
    // No SDK at all means nothing is configured; an SDK that is not initialised means its provider
    // could not be reached.
    const char* why = sdk ? kProviderUnreachableText : kSocialUnavailableText;
    app().log().error(std::string("Social sign-in is not available: ") + why);
    if (Text* notice = socialUnavailableNotice.get()) {
      notice->text = why;
      notice->gameObject().SetActive(true);
    }
    // The provider may be back: its set-up is tried again, so that a later tap can sign in.
    if (sdk) {
      Ref<SignInFront> self(this);
      sdk->init(
          [self] {
            // Success here merely takes the notice away. No login opens by itself; the player has
            // to tap again.
            SocialSdk* s = self ? self->app().get<SocialSdk>() : nullptr;
            if (!s || !s->isInitialized()) return;
            self->app().log().info("The identity provider can be reached again");
            if (Text* notice = self->socialUnavailableNotice.get()) notice->gameObject().SetActive(false);
          },
          pauseWhileHidden());
    }
    return;
  }
  Ref<SignInFront> self(this);
  sdk->logInWithReadPermissions({"public_profile", "email"}, [self] {
    if (self) self->AuthCallback();
  });
}

void SignInFront::AuthCallback() {
  SocialSdk* sdk = app().get<SocialSdk>();
  if (!sdk || !sdk->isLoggedIn()) {
    // A login that was abandoned stores nothing and gives both buttons back, so that another way
    // can be chosen.
    setClickable(socialLoginButton, true);
    setClickable(guestLoginButton, true);
    app().log().info("User cancelled login");
    return;
  }
  if (auto token = sdk->currentAccessToken()) {
    GameManager::Instance().socialIdMy = token->userId;
    app().log().info(token->userId);
    // What the player granted; the token string itself never reaches the log.
    for (const auto& permission : token->permissions) app().log().info(permission);
  }
  // Must precede initSession, which reads this key to choose its branch; in the other order the
  // previously stored type would be resumed.
  app().prefs().SetString("LoggedType", "Facebook");
  // A link request leaves the canvases as they are; a sign-in swaps the choices for the loading
  // screen.
  if (!GameManager::Instance().LinkFbAccount) {
    setActive(loginCanvas, false);
    setActive(splashCanvas, true);
  }
  initSession();
}

void SignInFront::callApiToGetName() {
  SocialSdk* sdk = app().get<SocialSdk>();
  if (!sdk) return;
  Ref<SignInFront> self(this);
  sdk->graphQuery("me?fields=name", GraphMethod::Get, [self](const GraphResult& result) {
    if (!self) return;
    if (!result.error.empty()) {
      self->app().log().error("Error retrieving name: " + result.error);
      return;
    }
    const auto& d = result.resultDictionary;
    // An answer without a textual name yields an empty one, which is stored all the same. A failed
    // query, by contrast, returns above and keeps the old name.
    std::string name = d.is_object() && d.contains("name") && d["name"].is_string() ? d["name"].get<std::string>() : "";
    GameManager::Instance().nameMy = name;
    self->app().log().info("My name " + name);
  });
}

void SignInFront::getMyProfilePicture() {
  SocialSdk* sdk = app().get<SocialSdk>();
  if (!sdk) return;
  Ref<SignInFront> self(this);
  sdk->graphQuery("/me?fields=picture.width(200).height(200)", GraphMethod::Get, [self](const GraphResult& result) {
    if (!self) return;
    if (!result.error.empty()) {
      self->app().log().error("Error retreiving image: " + result.error);
      // Without a picture the sign-in still reaches the backend.
      self->signInToBackend();
      return;
    }
    // With exceptions switched off, malformed text gives a discarded value that is not an object,
    // so the address stays empty and the sign-in goes on.
    const nlohmann::json doc = nlohmann::json::parse(result.rawResult, nullptr, false);
    std::string url;
    if (doc.is_object()) {
      const nlohmann::json* at = &doc;
      // Descends one key at a time: for {"picture":{"data":{"url":"x"}}} the pointer moves to the
      // picture object, its data object and then "x". A missing key or a non-object on the way
      // makes it null and ends the walk.
      for (const char* key : {"picture", "data", "url"}) {
        at = at->is_object() && at->contains(key) ? &(*at)[key] : nullptr;
        if (!at) break;
      }
      if (at && at->is_string()) url = at->get<std::string>();
    }
    if (url.empty()) {
      self->app().log().error("Error retreiving image: the answer names no picture address");
    } else {
      GameManager::Instance().avatarMyUrl = url;
      self->app().log().info("My avatar " + url);
      // The download runs on its own: the backend sign-in below does not wait for the picture,
      // only its address is known by then.
      self->loadImageMy(url);
    }
    self->signInToBackend();
  });
}

void SignInFront::loadImageMy(const std::string& url) {
  Ref<SignInFront> self(this);
  app().platform().downloadPicture(url, [self](Picture picture) {
    // A failed download brings an empty picture and leaves the present avatars in place.
    if (!self || !picture) return;
    GameManager& gm = GameManager::Instance();
    gm.avatarMy = picture;
    gm.socialAvatar = picture;
  });
}

void SignInFront::signInToBackend() {
  SessionManager* s = session();
  if (!s) return;
  // The flag holds what FBLinkAccount or FBLoginWithoutLink last set; FBLogin and IDLogin do not
  // change it.
  if (GameManager::Instance().LinkFbAccount) s->LinkSocialAccount();
  else s->LoginWithSocialNetwork();
}

void SignInFront::FBLogin() {
  // With a social sign-in already resumed, the same button starts a game instead of signing in
  // again.
  if (LoggedIn) {
    if (RoomMatchmaker* m = RoomMatchmaker::current()) m->JoinRoomAndStartGame();
    return;
  }
  socialSignInRequest();
}

void SignInFront::FBLinkAccount() {
  // Set before FBLogin because AuthCallback and signInToBackend read it later, once the provider
  // has answered.
  GameManager::Instance().LinkFbAccount = true;
  FBLogin();
}

void SignInFront::FBLoginWithoutLink() {
  GameManager::Instance().LinkFbAccount = false;
  FBLogin();
}

void SignInFront::IDLogin() {
  if (!LoggedIn) socialSignInRequest();
}

void SignInFront::GuestLogin() {
  if (LoggedIn) return;
  if (SessionManager* s = session()) s->Login();
}

// Every form opens empty, without the refusal of an earlier attempt.
void SignInFront::IDLoginButtonPressed() {
  clear(loginEmail);
  clear(loginPassword);
  if (loginInvalidEmailorPassword) loginInvalidEmailorPassword->gameObject().SetActive(false);
  setActive(loginCanvas, false);
  setActive(idLoginDialog, true);
}

void SignInFront::showRegisterDialog() {
  clear(registerEmail);
  clear(registerPassword);
  clear(registerNickname);
  if (registerInvalidInput) registerInvalidInput->gameObject().SetActive(false);
  setActive(idLoginDialog, false);
  setActive(idRegisterDialog, true);
}

void SignInFront::showForgetPasswordDialog() {
  clear(resetPasswordEmail);
  if (resetPasswordInformationText) resetPasswordInformationText->gameObject().SetActive(false);
  setActive(forgetPasswordDialog, true);
  setActive(idLoginDialog, false);
}

void SignInFront::CloseLoginDialog() {
  if (loginInvalidEmailorPassword) loginInvalidEmailorPassword->gameObject().SetActive(false);
  // Emptied on closing as well as on opening, so a typed password does not linger in the hidden
  // form.
  clear(loginEmail);
  clear(loginPassword);
  setActive(loginCanvas, true);
  setActive(idLoginDialog, false);
}

void SignInFront::CloseRegisterDialog() {
  clear(registerEmail);
  clear(registerPassword);
  clear(registerNickname);
  if (registerInvalidInput) registerInvalidInput->gameObject().SetActive(false);
  setActive(loginCanvas, true);
  setActive(idRegisterDialog, false);
}

void SignInFront::CloseForgetPasswordDialog() {
  clear(resetPasswordEmail);
  if (resetPasswordInformationText) resetPasswordInformationText->gameObject().SetActive(false);
  setActive(forgetPasswordDialog, false);
  setActive(loginCanvas, true);
}

void SignInFront::showLoadingCanvas() {
  setActive(loginCanvas, false);
  setActive(splashCanvas, true);
}

void SignInFront::startRandomGame() {
  if (RoomMatchmaker* m = RoomMatchmaker::current()) m->startRandomGame();
  else app().log().error("No session: the search cannot start");
}

// Awake exempted the object from scene unloading, so loading another scene would not remove it.
void SignInFront::destroy() { SceneObject::Destroy(&gameObject()); }

void startRandomGame() {
  if (SignInFront* f = GameManager::Instance().signInFront.get()) {
    f->startRandomGame();
    return;
  }
  // Without a front there is no component to ask for its app, hence the current App for the log.
  if (RoomMatchmaker* m = RoomMatchmaker::current()) m->startRandomGame();
  else App::current().log().error("No session: the search cannot start");
}

}  // namespace td
