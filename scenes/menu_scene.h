// The menu scene "MenuScene": the main menu and every window the menus open before a match — the table list,
// the game configuration screen, the matchmaking screen, the join-by-code dialog and the small dialogs.
//
// Layout: a 720 x 1280 portrait canvas in reference units, origin at its centre, y up. Root objects, by name,
// in drawing order (later ones on top):
//   MenuCanvas               PlayerAvatar, PlayerName, CoinsTab/CoinsText, TwoPlayersButton,
//                            FourPlayersButton, PrivateRoomButton, PlayOfflineButton, JoinByCodeButton
//   GameTitle
//   TablesCanvas             Title, ModeToggles/<variant>, Table2_<stake>, Table4_<stake>
//                            (SelectedTableButtonClicked), BackButton                         (hidden)
//   GameConfiguration        Panel/{TitleText, ModeToggles/<variant>, MinusButton, BidText,
//                            PlusButton, PlayButton, PrivateRoomJoin, CloseButton}            (hidden)
//   EnterPrivateCodeDialog   Panel/{Title, CodeField, ConfirmationText, JoinButton, CloseButton},
//                            NoRoomDialog/{Message, OkButton}                                 (hidden)
//   MatchPlayers             (SetMyData, ControlAvatars) MatchPlayersCanvas/{Title, MyAvatar, MyName,
//                            Opponent<i>/{ProgressBar, Avatar/AvatarImage, InviteButton}, RoomID/{RoomIDText,
//                            ShareButton}, StartButtonPrivate, CancelButton, BackButton, LongTimeMessage,
//                            MessageBubble, CantPlayNowOppo, LeftCoins, RightCoins,
//                            FailedToJoinRoomWindow/{Message, OkButton}}                      (canvas hidden)
//   NotEnoughCoinsDialog     Message, OkButton                                                (hidden)
//   CookiesDialog            Message, OkButton                                                (hidden)
//   (InitMenu, the controller InitMenuScript, is made first; it draws nothing)
// ModeToggles/<variant>: one toggle per row of the rule variant table (board/rule_variant.h), named by the
// row's toggle name. Buttons are wired here to the components' operations. Pictures are named art ("panel",
// "button", "avatar_N", ...) that the renderer resolves.
#pragma once

namespace td {

class App;

inline constexpr const char* kMenuSceneName = "MenuScene";

// The stakes offered on the table list, for two and for four seats.
inline constexpr int kTableListStakes[] = {500, 2000, 10000, 50000};

// Makes the menu scene's objects in `app` (the scene builder).
void buildMenuScene(App& app);
// Registers buildMenuScene as the builder of "MenuScene" for every App.
void registerMenuScene();

}  // namespace td
