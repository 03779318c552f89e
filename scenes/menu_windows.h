// The menu scene's windows beyond the tables (scenes/menu_scene.cc makes the rest), each built hidden as a
// root of its own and opened from the main menu:
//   SettingsWindow     Panel/{Title, Sounds, Vibrations, Notifications, FriendRequests, PrivateRoomRequests
//                      (each a row: Label, Switch), PolicyButton, RateButton, ScreenshotButton,
//                      SignOutButton, ClearButton, CloseButton}
//   FortuneWheel       Panel/{Title, Coins/CoinsText, DeltaCoinsText, Wheel/{Sector<i>, Label<i>, Hub}, Pointer,
//                      TimerWrapper/{FreeTurnIndicator, TimeToFreeTurn/{Text, Label}}, PaidTurnButton,
//                      FreeTurnButton, NextFreeTurnTimerText, PriceText, CloseButton}
//   Shop               Panel/{Title, Coins/CoinsText, Tabs/{CoinsTab, EmojiTab, ChatsTab}, CoinsList, EmojiList,
//                      ChatsList (items ChatPack<i> / EmojiPack<i>: Name, Bubbles, Price, BuyButton/Text),
//                      CloseButton}, PurchaseFailedDialog
//   ChangeNameDialog   Panel/{Title, NameField, TooShortText, ConfirmButton, CloseButton}
//   RateWindow         Panel/{Message, RateButton, LaterButton}
//   EditProfile        the profile editor (scenes/profile_window.h), opened by a tap on PlayerAvatar
//   CookiesDialog      the consent dialog: Message, OkButton (accept), DeclineButton, PolicyButton
// and, on the main menu canvas, the buttons that open them: SettingsButton, WheelButton, ShopButton,
// QuickGameButton, FriendsButton, LeaderboardsButton, VideoRewardButton (its label VideoRewardText),
// SocialLinkButton (SocialLinkReward), SocialInviteButton (SocialInviteReward), and the player's name opens
// the rename dialog.
#pragma once

namespace td {

class App;
class InitMenuScript;
class SceneObject;

// The consent dialog "CookiesDialog" (shown once per installation by GDPR_Controller and by the menu's
// cookies notice), hidden; its GDPR_Controller goes on `controllerHost`, an object that is always active.
SceneObject& buildConsentDialog(App& app, SceneObject& controllerHost);

// Every window above, the menu canvas's buttons that open them, the coins labels' followers, quit on back
// and the dialog host; wires them into `script`. Called once the main menu's objects exist.
void buildMenuWindows(App& app, InitMenuScript& script, SceneObject& menuCanvas);

// Fortune wheel sectors: coin prizes, all of weight 100, in the order of their angles on the wheel. Their
// mean (281) stays below the price of a paid spin, so paid spins do not mint coins.
inline constexpr int kWheelPrizes[] = {50, 400, 100, 250, 150, 800, 200, 300};
// The free-spin period of the menu's wheel.
inline constexpr int kWheelPeriodHours = 24;

}  // namespace td
