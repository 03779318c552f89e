// InitMenuScript: the rest of the menu's start sequence and the actions beyond the tables — rate prompt,
// store page, privacy policy, screenshot, sign-out, rename, the friends and leaderboard lists (through the
// session manager), and the social and advertising buttons, which go through the App's MenuHooks.
#include <string>

#include "core/game_manager.h"
#include "core/game_settings.h"
#include "core/static_strings.h"
#include "menu/init_menu_script.h"
#include "menu/menu_hooks.h"
#include "menu/sign_in_front.h"
#include "online/connection_lost_controller.h"
#include "online/player_data_writer.h"
#include "online/session_manager.h"
#include "platform/engine/app.h"
#include "platform/engine/credential_store.h"
#include "platform/services/backend_service.h"
#include "platform/services/room_service.h"
#include "platform/services/social_sdk.h"

namespace td {

namespace {

void showOnTop(const Ref<SceneObject>& object, bool on) {
  if (!object) return;
  object->SetActive(on);
  if (on) object->SetAsLastSibling();
}

const MenuHooks* hooks() { return App::current().get<MenuHooks>(); }

}  // namespace

void InitMenuScript::startSequenceRest() {
  GameManager& gm = GameManager::Instance();
  Prefs& prefs = app().prefs();
  App::Scope scope(app());
  // 2. The start-up house ad.
  if (const MenuHooks* h = hooks(); h && h->loadHouseAd) h->loadHouseAd();
  // 4., 7., 11., 14. The reward labels.
  if (SocialLinkReward) SocialLinkReward->text = "+ " + std::to_string(StaticStrings::CoinsForLinkToSocial);
  const std::string video = "+" + std::to_string(StaticStrings::rewardForVideoAd);
  if (videoRewardText) videoRewardText->text = video;
  if (videoRewardTextMenu) videoRewardTextMenu->text = video;
  if (SocialInviteReward) SocialInviteReward->text = std::to_string(StaticStrings::rewardCoinsForFriendInvite);
  if (rewardDialogText)
    rewardDialogText->text = "1 Video = " + std::to_string(StaticStrings::rewardForVideoAd) + " Coins";
  // 6. What the social sign-in reaches through GameManager.
  gm.SocialLinkButton = SocialLinkButton.get();
  gm.SocialInviteFriendsButton = SocialInviteFriendsButton.get();
  // 10. A social sign-in has no account left to link.
  if (prefs.GetString(SessionManager::kLoggedTypeKey, "") == "Facebook") {
    showOnTop(SocialLinkButton, false);
    showOnTop(SocialInviteFriendsButton, true);
  }
  // 13.
  if (StaticStrings::hideCoinsTabInShop && coinsTab) coinsTab->SetActive(false);
  // 15.
  app().log().info("Load ad menu");
  showAd(AdLocation::GameStart);
  // 16.
  ratePrompt();
}

void InitMenuScript::ratePrompt() {
  Prefs& prefs = app().prefs();
  const int played = prefs.GetInt(kGamesPlayedKey, 1);
  if ((played & 7) != 0 || prefs.GetInt(kGameRatedKey, 0) != 0) return;
  showOnTop(rateWindow, true);
  prefs.SetInt(kGamesPlayedKey, played + 1);
}

void InitMenuScript::notAvailable(const std::string& why) {
  if (notAvailableDialog)
    if (SceneObject* message = notAvailableDialog->Find("Message"))
      if (auto* text = message->GetComponent<Text>()) text->text = why;
  showOnTop(notAvailableDialog, true);
}

void InitMenuScript::showAd(AdLocation location) {
  App::Scope scope(app());
  if (const MenuHooks* h = hooks(); h && h->showAd) h->showAd(location);
}

// ------------------------------------------------------------------ links and screenshot

void InitMenuScript::QuitApp() {
  app().prefs().SetInt(kGameRatedKey, 1);
  app().platform().openUrl(StaticStrings::StorePageAddress);
}

void InitMenuScript::openPolicy() {
  App::Scope scope(app());
  app().platform().openUrl(GameSettings::current().privacyPolicyUrl);
}

void InitMenuScript::TakeScreenshot() {
  const std::filesystem::path file =
      app().dataDir().empty() ? std::filesystem::path(kScreenshotName) : app().dataDir() / kScreenshotName;
  if (app().platform().captureScreenshot(file.string())) app().log().info("Screenshot saved: " + file.string());
  else app().log().error("The screenshot could not be saved: " + file.string());
}

// ------------------------------------------------------------------ sign-out

void InitMenuScript::switchUser() {
  App::Scope scope(app());
  GameManager& gm = GameManager::Instance();
  SceneManager& scenes = app().scenes();
  // The session manager goes first, so that the room service's disconnect below finds nobody to end the
  // session a second time.
  if (SceneObject* o = scenes.FindIncludingInactive(SessionManager::kObjectName)) SceneObject::Destroy(o);
  if (SceneObject* o = scenes.FindIncludingInactive(SignInFront::kObjectName)) SceneObject::Destroy(o);
  if (gm.connectionLost) gm.connectionLost->destroy();
  gm.avatarMy = nullptr;
  if (RoomService* rooms = app().get<RoomService>()) rooms->disconnect();
  // The backend ends the account's sessions and room tokens, on this device and any other; the next login
  // (after this call, in call order) opens a new one.
  if (BackendService* backend = app().get<BackendService>()) {
    App* a = &app();
    backend->signOut([a] { a->log().info("Signed out"); },
                     [a](const ServiceError& e) { a->log().error("Sign-out failed: " + e.message); });
  }
  // A signed-out device starts as a fresh installation: the password leaves the credential store with the
  // Prefs keys, so no automatic sign-in is left behind.
  app().prefs().DeleteAll();
  CredentialStore::of(app()).clear();
  gm.resetAllData();
  gm.myPlayerData = MyPlayerData();
  gm.nameMy.clear();
  scenes.LoadScene("LoginSplash");
}

// ------------------------------------------------------------------ rename

void InitMenuScript::showChangeDialog() {
  if (tooShortText) tooShortText->SetActive(false);
  showOnTop(changeDialog, true);
}

void InitMenuScript::changeUserName() {
  App::Scope scope(app());
  const std::string text = inputNewName ? inputNewName->text() : std::string();
  app().log().info("Change Nickname");
  if (text == StaticStrings::addCoinsHackString()) {
    addCoinsRequest(1000000);
    showOnTop(changeDialog, false);
    return;
  }
  if (text.empty()) {
    if (tooShortText) tooShortText->SetActive(true);
    return;
  }
  GameManager& gm = GameManager::Instance();
  BackendService* backend = app().get<BackendService>();
  const std::string playerId = gm.sessionManager ? gm.sessionManager->myPlayerId : std::string();
  showOnTop(changeDialog, false);
  if (!backend || playerId.empty()) {
    app().log().error("Title Display name updated error: no session");
    return;
  }
  App* appPtr = &app();
  Ref<InitMenuScript> self(this);
  backend->updateDisplayName(
      playerId,
      [appPtr, self, backend, text](const std::string&) {
        backend->updateUserData(
            {{MyPlayerData::PlayerName, text}}, UserDataPermission::Public,
            [appPtr, self, text] {
              App::Scope scope(*appPtr);
              appPtr->log().info("Data updated successfull ");
              appPtr->log().info("Title Display name updated successfully");
              appPtr->prefs().SetString(kGuestPlayerNameKey, text);
              GameManager& gm = GameManager::Instance();
              gm.nameMy = text;
              gm.myPlayerData.replaceLoadedValue(MyPlayerData::PlayerName, text);
              if (self && self->playerName) self->playerName->text = text;
            },
            [appPtr](const ServiceError& error) { appPtr->log().error("Data updated error " + error.message); });
      },
      [appPtr](const ServiceError& error) {
        appPtr->log().error("Title Display name updated error: " + error.message);
      });
}

// ------------------------------------------------------------------ social and advertising

void InitMenuScript::LinkToSocial() {
  SignInFront* front = GameManager::Instance().signInFront.get();
  SocialSdk* sdk = app().get<SocialSdk>();
  if (front && sdk && sdk->isInitialized()) {
    front->FBLinkAccount();
    return;
  }
  notAvailable(sdk ? SignInFront::kProviderUnreachableShortText : SignInFront::kNoProviderShortText);
  // The provider may be back: its set-up is tried again for a later tap.
  if (sdk && !sdk->isInitialized()) sdk->init({}, {});
}

void InitMenuScript::InviteSocialFriends() {
  App::Scope scope(app());
  if (const MenuHooks* h = hooks(); h && h->inviteSocialFriends) h->inviteSocialFriends();
  else notAvailable();
}

void InitMenuScript::showFriends() {
  showAd(AdLocation::FriendsWindow);
  App::Scope scope(app());
  if (SessionManager* s = GameManager::Instance().sessionManager.get()) s->GetBackendFriends();
  else notAvailable();
}

void InitMenuScript::showLeaderboards() {
  showAd(AdLocation::LeaderboardsWindow);
  App::Scope scope(app());
  if (SessionManager* s = GameManager::Instance().sessionManager.get()) s->GetLeaderboards();
  else notAvailable();
}

void InitMenuScript::ShowRewardedAd() {
  App::Scope scope(app());
  if (const MenuHooks* h = hooks(); h && h->showRewardedAd) h->showRewardedAd();
  else notAvailable();
}

void InitMenuScript::showAdStore() { showAd(AdLocation::StoreWindow); }

}  // namespace td
