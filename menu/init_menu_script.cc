/*
 * Moves the player from the menu towards a match. The button actions mostly record a choice in the
 * shared GameManager (type, mode, stake, offline flag) and then switch canvases or open a screen.
 * The quick match and the table list differ in order: the quick match fills in a whole table's
 * settings and starts searching at once, while the list only shows the tables and the mode
 * toggles.
 */
#include "menu/init_menu_script.h"

#include <charconv>

#include "core/game_manager.h"
#include "core/static_strings.h"
#include "menu/sign_in_front.h"
#include "menu/sound_switch.h"
#include "online/game_configuration_controller.h"
#include "platform/engine/app.h"

namespace td {

void InitMenuScript::Start() {
  GameManager& gm = GameManager::Instance();
  Prefs& prefs = app().prefs();
  // 1. The cookies notice, once per installation.
  if (prefs.GetInt(kCookiesDialogKey, 0) == 0) {
    if (CookiesDialog) CookiesDialog->SetActive(true);
    // The flag is written when the notice is shown, not when it is closed, so the next menu start
    // skips the notice whatever the player did with it.
    prefs.SetInt(kCookiesDialogKey, 1);
  }
  // 3. The sounds switch.
  applySoundSwitch(app());
  // 5.
  if (!StaticStrings::isFourPlayerModeEnabled && FourPlayerMenuButton) FourPlayerMenuButton->SetActive(false);
  // 6., 8. What the matchmaking code reaches through GameManager.
  gm.dialog = dialog.get();
  gm.matchPlayerObject = matchPlayer.get();
  gm.backButtonMatchPlayers = backButtonMatchPlayers.get();
  // 9., 12.
  if (playerName) playerName->text = gm.nameMy;
  // Without a picture of the player's own, the image keeps the sprite the scene gave it.
  if (gm.avatarMy && playerAvatar) playerAvatar->sprite = gm.avatarMy;
  if (playerAvatar) gm.myAvatarGameObject = &playerAvatar->gameObject();
  if (playerName) gm.myNameGameObject = &playerName->gameObject();
  gm.initMenuScript = this;
  startSequenceRest();
}

void InitMenuScript::ShowGameConfiguration(int index) {
  GameManager& gm = GameManager::Instance();
  // Any other index leaves the type chosen earlier in place and still opens the screen.
  if (index == 0) gm.type = MyGameType::TwoPlayer;
  else if (index == 1) gm.type = MyGameType::FourPlayer;
  else if (index == 2) gm.type = MyGameType::Private;
  if (GameConfigurationScreen) {
    // Reopening an open screen starts it afresh, as a first opening does.
    GameConfigurationScreen->SetActive(false);
    GameConfigurationScreen->SetActive(true);
    GameConfigurationScreen->SetAsLastSibling();
  }
  showAd(AdLocation::GamePropertiesWindow);
}

void InitMenuScript::backToMenuFromTableSelect() {
  // Undoes the flag set by playOffline, so a match started from the menu afterwards is not taken
  // for an offline one.
  GameManager::Instance().offlineMode = false;
  if (tablesCanvas) tablesCanvas->SetActive(false);
  if (menuCanvas) menuCanvas->SetActive(true);
  if (gameTitle) gameTitle->SetActive(true);
}

void InitMenuScript::showSelectTableScene(bool challengeFriend) {
  GameManager& gm = GameManager::Instance();
  // For a friend challenge the flag stays as the caller left it; an ordinary visit clears it, so
  // an earlier challenge does not carry over.
  if (!challengeFriend) gm.inviteFriendActivated = false;
  showAd(AdLocation::GameStart);
  if (menuCanvas) menuCanvas->SetActive(false);
  if (gameTitle) gameTitle->SetActive(false);
  if (tablesCanvas) tablesCanvas->SetActive(true);
  const int current = static_cast<int>(gm.mode);
  // Toggle i stands for mode i, so mode 1 of three gives off, on, off. Setting them without
  // notification keeps this refresh from coming back as a player's change.
  for (int i = 0; i < static_cast<int>(tableModeToggles.size()); ++i)
    if (tableModeToggles[i]) tableModeToggles[i]->SetIsOnWithoutNotify(i == current);
}

void InitMenuScript::playOffline() {
  GameManager& gm = GameManager::Instance();
  gm.offlineMode = true;
  gm.roomOwner = true;
  showSelectTableScene(false);
}

void InitMenuScript::startQuickGame() { startRandomGame(); }

void InitMenuScript::startQuickGameTableNumber(int tableNumer, int fee) {
  GameManager& gm = GameManager::Instance();
  gm.payoutCoins = fee;
  gm.tableNumber = tableNumer;
  // As a table of the list: the match scene, the table's seats, and a stake the coins cover.
  gm.GameScene = "GameScene";
  gm.requiredPlayers = tableNumer;
  gm.type = tableNumer >= 4 ? MyGameType::FourPlayer : MyGameType::TwoPlayer;
  // The settings above stay written when the coins do not cover the fee; only the search is held
  // back.
  if (!coinsCoverStake(fee)) return;
  startRandomGame();
}

void InitMenuScript::setTableNumber() {
  SceneObject* o = app().scenes().FindIncludingInactive("TextTableNumber");
  Text* t = o ? o->GetComponent<Text>() : nullptr;
  if (!t) return;
  int n = 0;
  const char* end = t->text.data() + t->text.size();
  auto [ptr, ec] = std::from_chars(t->text.data(), end, n);
  // Parsing must consume the whole text: "12" is taken, while "12a" stops at the "a" and is
  // dropped, as are an empty text and a number too large for int.
  if (ec == std::errc() && ptr == end && !t->text.empty()) GameManager::Instance().tableNumber = n;
}

void InitMenuScript::showEnterCodeDialog() {
  if (!enterCodeDialog) return;
  enterCodeDialog->SetActive(true);
  enterCodeDialog->SetAsLastSibling();
}

// Makes the toggles behave as a radio group: switching one on clears the others, and exactly the
// row index becomes the mode.
void InitMenuScript::tableModeChanged(int index, bool on) {
  if (index < 0 || index >= static_cast<int>(tableModeToggles.size())) return;
  if (on) {
    GameManager::Instance().mode = static_cast<MyGameMode>(index);
    for (int i = 0; i < static_cast<int>(tableModeToggles.size()); ++i)
      if (i != index && tableModeToggles[i]) tableModeToggles[i]->SetIsOnWithoutNotify(false);
    return;
  }
  // The mode that is on stays on when tapped again.
  if (tableModeToggles[index]) tableModeToggles[index]->SetIsOnWithoutNotify(true);
}

}  // namespace td
