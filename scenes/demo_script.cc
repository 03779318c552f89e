/*
 * Writes the demo as text for the script driver, one command a line, from two saved preferences.
 * LoggedType decides how the script reaches the menu and whether the name Guest is checked; the
 * cookies key decides whether the notice is closed. With LoggedType "Guest" and the cookies key at
 * 1, it starts at TwoPlayersButton, waits for Guest and leaves out the CookiesDialog tap.
 */
#include "scenes/demo_script.h"

#include "menu/init_menu_script.h"
#include "platform/engine/prefs.h"

namespace td {

std::string demoScript(const Prefs& prefs) {
  const std::string loggedType = prefs.GetString("LoggedType", "");
  // The start screen resumes these sign-ins by itself; a tap on its guest button would race that.
  const bool signsInByItself = loggedType == "Guest" || loggedType == "EmailAccount";
  // An empty LoggedType counts as guest because the script then taps GuestLoginButton;
  // "EmailAccount" leaves out both checks for the name Guest.
  const bool guest = loggedType.empty() || loggedType == "Guest";
  const bool cookiesNoticeShown = prefs.GetInt(InitMenuScript::kCookiesDialogKey, 0) == 0;  // once per installation
  std::string script = "# The demo match: what a new player does first.\n";
  if (signsInByItself) {
    script += "waitfor TwoPlayersButton 60\n";
  } else {
    script +=
        "waitfor GuestLoginButton 20\n"
        "screenshot 01-sign-in.png\n"
        "tap GuestLoginButton\n"
        "waitfor TwoPlayersButton 60\n";
  }
  if (guest) script += "waittext Guest 20\n";
  script +=
      "expect \"Two Players\"\n"
      "screenshot 02-menu.png\n";
  if (cookiesNoticeShown) script += "tap CookiesDialog/OkButton\n";
  // The windows from settings to leaderboard are each waited for, shot, closed and waited out
  // before the next tap, so that no two overlap. Autoplay goes on before GameSpecific is awaited,
  // so the board can get its player as soon as it loads.
  script += R"script(tap SettingsButton
waitfor SettingsWindow/Panel/Sounds 5
wait 1
screenshot 03-settings.png
tap SettingsWindow/Panel/CloseButton
waitgone SettingsWindow 5
tap WheelButton
waitfor FortuneWheel/Panel/Wheel 5
wait 1
screenshot 04-wheel.png
tap FortuneWheel/Panel/CloseButton
waitgone FortuneWheel 5
tap ShopButton
waitfor Shop/Panel/ChatsList 5
wait 1
screenshot 05-shop.png
tap Shop/Panel/CloseButton
waitgone Shop 5
tap MenuCanvas/PlayerAvatar
waitfor EditProfile/Panel/Grid/Avatar0 5
wait 1
screenshot 05-profile.png
tap EditProfile/Panel/CloseButton
waitgone EditProfile 5
tap FriendsButton
waitfor FriendsWindow/Panel/List 10
wait 1
screenshot 05a-friends.png
tap FriendsWindow/Panel/CloseButton
waitgone FriendsWindow 5
tap LeaderboardsButton
waitfor LeaderboardsWindow/Panel/MyRank 10
wait 1
screenshot 05b-leaderboard.png
tap LeaderboardsWindow/Panel/CloseButton
waitgone LeaderboardsWindow 5
tap TwoPlayersButton
waitfor GameConfiguration/Panel/PlayButton 10
tap GameConfiguration/Panel/ModeToggles/Classic
waittext 500 5
screenshot 06-table.png
tap GameConfiguration/Panel/PlayButton
waitfor MatchPlayersCanvas 10
screenshot 07-matchmaking.png
autoplay on
waitfor GameSpecific 60
wait 2
expect 1000
screenshot 08-match.png
wait 60
screenshot 09-match-later.png
waitfor GameScene/GameGUI/GameFinishWindow/Window 1800
wait 1
expect 1000
)script";
  if (guest) script += "expect Guest\n";
  script +=
      "screenshot 10-result.png\n"
      "quit 0\n";
  return script;
}

}  // namespace td
