// InitMenuScript: the main menu's controller. When the menu scene starts it runs the menu's start sequence
// (the cookies notice once per installation, the master volume from the sounds switch, the four-player
// button, the player's name, picture and coins, and the publication of the menu's objects in GameManager
// for the matchmaking code), and its operations are the actions of the menu's buttons: the table kind and
// the configuration screen, the quick match, the table list, offline play and the join-by-code dialog.
//
// Also the rate prompt (every eighth match left, until the player rated), the rename dialog, the sign-out,
// the screenshot, the privacy policy and the reward labels. The social and advertising operations go
// through the App's MenuHooks (menu/menu_hooks.h), which that work provides; without a hook their buttons
// open `notAvailableDialog`. The actions beyond the tables live in init_menu_actions.cc.
//
// The coins labels follow the record through their UpdateCoinsFrameValue components.
#pragma once

#include <vector>

#include "core/game_enums.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

class InitMenuScript : public Component {
 public:
  static constexpr const char* kNotAvailableText = "Not available yet";
  static constexpr const char* kCookiesDialogKey = "CookiesDialog";

  // --- scene data
  Ref<Text> playerName, coinsText;
  Ref<Image> playerAvatar;
  Ref<SceneObject> matchPlayer, backButtonMatchPlayers, MatchPlayersCanvas;
  Ref<SceneObject> menuCanvas, tablesCanvas, gameTitle;
  Ref<SceneObject> dialog;  // not enough coins
  Ref<SceneObject> CookiesDialog;
  Ref<SceneObject> GameConfigurationScreen;
  Ref<SceneObject> FourPlayerMenuButton;
  Ref<SceneObject> enterCodeDialog;
  Ref<SceneObject> rateWindow, changeDialog, notAvailableDialog;
  Ref<InputField> inputNewName;
  Ref<SceneObject> tooShortText;
  Ref<Text> SocialLinkReward, SocialInviteReward, videoRewardText, videoRewardTextMenu, rewardDialogText;
  Ref<SceneObject> SocialLinkButton, SocialInviteFriendsButton, coinsTab;
  // Rule mode of the table list (offline tables): toggle i selects the mode of row i of the rule variant
  // table (board/rule_variant.h), whose value is i.
  std::vector<Ref<Toggle>> tableModeToggles;

  void Start() override;

  // --- menu actions
  void ShowGameConfiguration(int index);
  void backToMenuFromTableSelect();
  void showSelectTableScene(bool challengeFriend);
  void playOffline();
  void startQuickGame();
  void startQuickGameTableNumber(int tableNumer, int fee);
  // The table number typed into the object "TextTableNumber"; a text that is no whole number changes nothing.
  void setTableNumber();
  void showEnterCodeDialog();
  // A table-list mode toggle changed.
  void tableModeChanged(int index, bool on);

  // --- the other actions (init_menu_actions.cc)
  static constexpr const char* kGameRatedKey = "GameRated";
  static constexpr const char* kGamesPlayedKey = "GamesPlayed";
  static constexpr const char* kGuestPlayerNameKey = "GuestPlayerName";
  static constexpr const char* kScreenshotName = "TestScreenshot.png";
  // The rate action: "GameRated" := 1 (the prompt never shows again) and the store page
  // (StaticStrings::StorePageAddress) opens.
  void QuitApp();
  void openPolicy();
  void TakeScreenshot();
  // Sign-out: the backend ends the account's sessions and tokens (signOut), Prefs and the stored credentials
  // are cleared, the start screen returns.
  void switchUser();
  void showChangeDialog();
  // Renames the player to the text of inputNewName (the hidden coins text grants coins instead).
  void changeUserName();
  void LinkToSocial();
  void InviteSocialFriends();
  void showFriends();
  void showLeaderboards();
  void ShowRewardedAd();
  void showAdStore();
  // Asks the advertising hook for an ad at `location`.
  void showAd(AdLocation location);

 private:
  void startSequenceRest();
  void ratePrompt();
  // Opens `notAvailableDialog` saying kNotAvailableText, or `why` when given.
  void notAvailable(const std::string& why = kNotAvailableText);
};

}  // namespace td
