#include "scenes/demo_script.h"

namespace td {

const std::string& demoScript() {
  static const std::string script = R"script(# The demo match: what a new player does first.
waitfor GuestLoginButton 20
screenshot 01-sign-in.png
tap GuestLoginButton
waitfor TwoPlayersButton 60
waittext Guest 20
expect "Two Players"
screenshot 02-menu.png
tap CookiesDialog/OkButton
tap SettingsButton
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
expect Guest
screenshot 10-result.png
quit 0
)script";
  return script;
}

}  // namespace td
