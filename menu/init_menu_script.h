// InitMenuScript: the main menu's controller. When the menu scene starts it runs the menu's start sequence
// (the cookies notice once per installation, the master volume from the sounds switch, the four-player
// button, the player's name, picture and coins, and the publication of the menu's objects in GameManager
// for the matchmaking code), and its operations are the actions of the menu's buttons: the table kind and
// the configuration screen, the quick match, the table list, offline play and the join-by-code dialog.
//
// Not part of it yet, because what they call does not exist in this build: the start-up house ad and the
// ads asked for at GameStart / GamePropertiesWindow, the rate prompt, the social link and invitation
// buttons and their reward labels, the rewarded video, the rename dialog and the sign-out.
//
// The coins label follows the record: it is refreshed whenever the coin count changes.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

class InitMenuScript : public Component {
 public:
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
  // Rule mode of the table list (offline tables): toggle i selects the mode of row i of the rule variant
  // table (board/rule_variant.h), whose value is i.
  std::vector<Ref<Toggle>> tableModeToggles;

  void Start() override;
  void Update() override;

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

 private:
  void refreshCoins();
  int shownCoins_ = -1;
};

}  // namespace td
