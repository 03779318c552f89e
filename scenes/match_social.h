// The match scene's social objects, each a root of its own, wired to the match's GameGUIController:
//   PlayerInfo           holder of PlayerInfoController; PlayerInfoWindow Panel/{Avatar, Name, Stats/{Coins,
//                        TotalEarnings, GamesPlayed, GamesWon, WinRate, TwoPlayerWins, FourPlayerWins (each a
//                        row: Label, Value)}, AddFriendButton, CloseButton}
//   AddedFriendWindow    the confirmation after a friend request
//   FriendRequest        holder of FriendRequestDialog; FriendRequestWindow Panel/{Message, AcceptButton,
//                        RejectButton}
//   SmallMenu            the add-friend menu for the room's opponent: Panel/{AddFriendButton, CloseButton},
//                        opened by the HUD's FriendMenuButton
// and, on the result window, ShareButton (a screenshot to the share sheet) and SocialShareButton (a link on
// the social network, shown after a social sign-in).
#pragma once

namespace td {

class GameGUIController;
class SceneObject;

void buildMatchSocial(SceneObject& gameRoot, GameGUIController& gui);

}  // namespace td
