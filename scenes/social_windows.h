// The menu scene's social windows, each built hidden as a root of its own:
//   FriendsWindow       Panel/{Title, FilterField, List (rows Friend<i>: Avatar/FriendAvatar, FriendName,
//                       Status/{Indicator, Text}, InviteFriendButton, DeleteFriend), Notice, PrevPage,
//                       NextPage, CloseButton}
//   LeaderboardsWindow  Panel/{Title, List (rows Leader<i>: Position, Avatar/FriendAvatar, FriendName,
//                       CoinsCount), MyRank/{Avatar, Name, Coins, Position}, PrevPage, NextPage, CloseButton}
//   RemoveFriendDialog  Panel/{Message, ConfirmButton, CancelButton}
//   InvitationWindow    Panel/{Message, Stake, AcceptButton, RejectButton, OkButton}
// and the always-active holders of their components: "FriendsMenu" (FriendsMenu) and "InvitationDialog"
// (InvitationDialog).
#pragma once

namespace td {

class App;

void buildSocialWindows(App& app);

}  // namespace td
