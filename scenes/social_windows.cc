/*
 * Builds the friends list, the leaderboard, the friend-removal dialog and the invitation dialog,
 * and wires them to two components, FriendsMenu and InvitationDialog. Each component sits on a
 * root of its own, apart from the hidden windows it works with, and receives pointers to their
 * texts, lists and buttons. Taps travel the other way, through handlers that hold a plain pointer
 * to the component, so the component must outlive the buttons. List rows are not built up front:
 * FriendsMenu gets the row builders as factories.
 */
#include "scenes/social_windows.h"

#include "menu/friends_menu.h"
#include "menu/invitation_dialog.h"
#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "scenes/ui_builders.h"

namespace td {

using namespace ui;

namespace {

constexpr float kRowWidth = 580;
const Vec2 kListSize{kRowWidth, 624};  // six rows of FriendsMenu::rowHeight

// The part both kinds of row share. The body is 8 units lower than rowHeight, which leaves a gap
// between rows stacked at that pitch. Every row is made at {0, 0}, so whoever calls the factory
// has to place it.
SceneObject& rowBody(SceneObject& list, const char* name) {
  SceneObject& row = child(list, name, {0, 0}, {kRowWidth, FriendsMenu::rowHeight - 8});
  picture(row, "panel", Color::rgb(0x2b3a63)).cornerRadius = 18;
  SceneObject& avatar = child(row, "Avatar", {-230, 0}, {84, 84});
  picture(avatar, "avatar_frame");
  picture(child(avatar, "FriendAvatar", {0, 0}, {74, 74}), "avatar_0");
  return row;
}

// Builds a row without knowing whose it is: the name is empty, the status reads "Offline" and both
// buttons have no handler. The caller fills these in for each friend. FriendRowState keeps the
// indicator and its text at hand for later status changes.
SceneObject& friendRow(SceneObject& list) {
  SceneObject& row = rowBody(list, "FriendRow");
  Text& name = label(row, "FriendName", "", {-60, 16}, 30, {250, 44});
  name.alignment = TextAlign::Left;
  SceneObject& status = child(row, "Status", {-60, -24}, {250, 32});
  auto& state = row.AddComponent<FriendRowState>();
  state.statusIndicator = &picture(child(status, "Indicator", {-115, 0}, {20, 20}), "circle");
  Text& statusText = label(status, "Text", "Offline", {10, 0}, 24, {220, 32});
  statusText.alignment = TextAlign::Left;
  state.statusIndicatorText = &statusText;
  button(row, "InviteFriendButton", "Challenge", {150, 0}, nullptr, {150, 70}, "button_green", 24);
  button(row, "DeleteFriend", "X", {255, 0}, nullptr, {56, 56}, "button_red", 26);
  return row;
}

SceneObject& leaderboardRow(SceneObject& list) {
  SceneObject& row = rowBody(list, "LeaderboardRow");
  // Moves the avatar right from -230 to make room for the rank. The rank's 80-wide box spans -290
  // to -210 and the 84-wide avatar then starts at -202. The result of Find is used unchecked, so
  // the child's name in rowBody must stay "Avatar".
  row.Find("Avatar")->rect().anchoredPosition = {-160, 0};
  label(row, "Position", "", {-250, 0}, 30, {80, 50}).bold = true;
  Text& name = label(row, "FriendName", "", {10, 0}, 30, {240, 50});
  name.alignment = TextAlign::Left;
  picture(child(row, "CoinIcon", {150, 0}, {36, 36}), "coin");
  Text& coins = label(row, "CoinsCount", "", {240, 0}, 28, {120, 50});
  coins.alignment = TextAlign::Left;
  return row;
}

// Both handlers keep a copy of turn and call it with the step, -1 back and 1 forward. No page
// range is checked here; that is left to the function behind turn.
void pageButtons(SceneObject& panel, std::function<void(int)> turn) {
  button(panel, "PrevPage", "<", {-250, -415}, [turn] { turn(-1); }, {80, 70}, "button_grey", 30);
  button(panel, "NextPage", ">", {250, -415}, [turn] { turn(1); }, {80, 70}, "button_grey", 30);
}

}  // namespace

void buildSocialWindows(App& app) {
  FriendsMenu& menu = app.scenes().CreateRoot(FriendsMenu::kObjectName).AddComponent<FriendsMenu>();
  FriendsMenu* m = &menu;

  // Friends.
  SceneObject* panel = nullptr;
  // The same panel variable is refilled by each call to window() below, so a window's controls
  // must all be added before the next window is made, and no handler may capture panel.
  SceneObject& friends = window(app, "FriendsWindow", {640, 1000}, &panel);
  label(*panel, "Title", "Friends", {0, 440}, 46).bold = true;
  SceneObject& filter = child(*panel, "FilterField", {0, 360}, {520, 76});
  picture(filter, "input_field").cornerRadius = 12;
  InputField& field = filter.AddComponent<InputField>();
  field.placeholder = "Find a friend";
  // The new text passed by the event is ignored; the menu has its own pointer to the field, set
  // below as filterInputField.
  field.onValueChanged.AddListener([m](const std::string&) { m->FilterFriends(); });
  menu.list = &child(*panel, "List", {0, -10}, kListSize);
  Text& notice = label(*panel, "Notice", "", {0, -350}, 24, {580, 60});
  notice.color = kHintColor;
  notice.gameObject().SetActive(false);
  menu.notice = &notice;
  pageButtons(*panel, [m](int pages) { m->scrollFriends(pages); });
  closeButton(*panel, {260, 450}, [m] { m->hideFriends(); });
  menu.friendsMenu = &friends;
  menu.filterInputField = &field;
  menu.friendRow = friendRow;

  // Leaderboard.
  SceneObject& leaders = window(app, "LeaderboardsWindow", {640, 1000}, &panel);
  label(*panel, "Title", "Leaderboard", {0, 440}, 46).bold = true;
  menu.listLeaderboards = &child(*panel, "List", {0, 40}, kListSize);
  // The player's own rank is outside the list, so it is no list row. It fits right under it: the
  // list, 624 high and centred at 40, ends at -272, which is the top edge of this 96-high strip
  // centred at -320. Position, avatar and name use the x values of leaderboardRow, so the columns
  // line up.
  SceneObject& mine = child(*panel, "MyRank", {0, -320}, {kRowWidth, 96});
  picture(mine, "panel", Color::rgb(0x3d5a2b)).cornerRadius = 18;
  menu.myLeaderboardPosition = &label(mine, "Position", "", {-250, 0}, 30, {80, 50});
  SceneObject& myAvatar = child(mine, "Avatar", {-160, 0}, {84, 84});
  menu.myLeaderboardAvatar = &picture(myAvatar, "avatar_0");
  menu.myLeaderboardName = &label(mine, "Name", "", {10, 0}, 30, {240, 50});
  menu.myLeaderboardName->alignment = TextAlign::Left;
  menu.myLeaderboardCoins = &label(mine, "Coins", "", {230, 0}, 28, {120, 50});
  menu.myLeaderboardCoins->alignment = TextAlign::Left;
  pageButtons(*panel, [m](int pages) { m->scrollLeaderboards(pages); });
  closeButton(*panel, {260, 450}, [m] { m->hideLeaderboards(); });
  menu.leaderboardsMenu = &leaders;
  menu.leaderboardRow = leaderboardRow;

  // The removal's confirmation.
  SceneObject& confirm = window(app, "RemoveFriendDialog", {600, 400}, &panel);
  menu.confirmDialogText = &label(*panel, "Message", "", {0, 80}, 32, {540, 140});
  SceneObject* confirmPtr = &confirm;
  // Its handler is set for each row by FriendsMenu::RemoveFriend.
  menu.confirmDialogButton = &button(*panel, "ConfirmButton", "Remove", {-140, -110}, nullptr, {240, 90}, "button_red");
  // Cancelling only hides the dialog; the menu is not told.
  button(*panel, "CancelButton", "Cancel", {140, -110}, [confirmPtr] { confirmPtr->SetActive(false); }, {240, 90},
         "button_grey");
  menu.confirmDialog = &confirm;

  // Invitations.
  InvitationDialog& invitation =
      app.scenes().CreateRoot("InvitationDialog").AddComponent<InvitationDialog>();
  InvitationDialog* inv = &invitation;
  SceneObject& invite = window(app, "InvitationWindow", {620, 480}, &panel);
  auto& animator = invite.AddComponent<Animator>();
  // The states are registered under InvitationDialog's own constants, so the names used by the
  // dialog and by its animator cannot drift apart.
  animator.addState(InvitationDialog::kShowState, 0.3f);
  animator.addState(InvitationDialog::kHideState, 0.3f);
  invitation.window = &invite;
  invitation.text = &label(*panel, "Message", "", {0, 140}, 32, {560, 120});
  SceneObject& stake = child(*panel, "Stake", {0, 30}, {300, 60});
  picture(child(stake, "CoinIcon", {-70, 0}, {44, 44}), "coin");
  invitation.payoutCoinsText = &label(stake, "Text", "", {30, 0}, 34, {180, 60});
  // Each button closes the dialog with its own result string. The dialog also keeps the three
  // button objects, so it can show the set that suits the message: OK spans -120 to 120 and would
  // overlap Accept (-260 to -20) and Reject (20 to 260).
  invitation.acceptButton =
      &button(*panel, "AcceptButton", "Play", {-140, -130}, [inv] { inv->hideDialog(InvitationDialog::kAccepted); },
              {240, 96}, "button_green").gameObject();
  invitation.rejectButton =
      &button(*panel, "RejectButton", "No thanks", {140, -130}, [inv] { inv->hideDialog("rejected"); }, {240, 96},
              "button_grey").gameObject();
  invitation.okButton =
      &button(*panel, "OkButton", "OK", {0, -130}, [inv] { inv->hideDialog("ok"); }, {240, 96}, "button_grey")
           .gameObject();
}

}  // namespace td
