/*
 * Adds the social side of a match to a HUD that already exists: player records, friend requests, a
 * small add-friend menu and the share buttons of the result window. The controllers sit on scene
 * roots of their own and are handed the windows built for them. Control comes in from the turn
 * manager through its onShowPlayerInfo and onFriendRequest callbacks, and goes back to it from the
 * add-friend and share buttons. The confirmation window is made first, since the turn manager and
 * the friend request dialog share it.
 */
#include "scenes/match_social.h"

#include <string>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "match/game_gui_controller.h"
#include "menu/friend_request_dialog.h"
#include "menu/in_match_add_friend.h"
#include "menu/player_info_controller.h"
#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "scenes/ui_builders.h"

namespace td {

using namespace ui;

namespace {

// Returns only the value's Text, but the child names matter too: the caller finds "Label" and
// "Value" by path. In a row 520 wide the caption spans -260 to 40 and the value 80 to 260, so they
// cannot overlap.
Text& statRow(SceneObject& stats, const std::string& name, const std::string& caption, float y) {
  SceneObject& row = child(stats, name, {0, y}, {520, 52});
  Text& text = label(row, "Label", caption, {-110, 0}, 28, {300, 52});
  text.alignment = TextAlign::Left;
  Text& value = label(row, "Value", "0", {170, 0}, 30, {180, 52});
  value.alignment = TextAlign::Right;
  value.bold = true;
  return value;
}

void buildPlayerInfo(App& app, GameGUIController& gui) {
  PlayerInfoController& info = app.scenes().CreateRoot("PlayerInfo").AddComponent<PlayerInfoController>();
  SceneObject* panel = nullptr;
  // The window call hands back its inner panel through the last argument; the contents go on that
  // panel, while showing and hiding act on the window.
  SceneObject& window = ui::window(app, "PlayerInfoWindow", {620, 900}, &panel);
  info.window = &window;
  SceneObject& avatar = child(*panel, "Avatar", {0, 320}, {150, 150});
  picture(avatar, "avatar_frame");
  info.avatarImage = &picture(child(avatar, "Image", {0, 0}, {136, 136}), "avatar_0");
  info.playerName = &label(*panel, "Name", "", {0, 205}, 38);
  info.playerName->bold = true;
  SceneObject& stats = child(*panel, "Stats", {0, -30}, {520, 400});
  // Rows are 55 apart and centred on the block: seven rows run from 3 * 55 = 165 down to -165.
  // Another row means shifting them all.
  info.coins = &statRow(stats, "Coins", "Coins", 165);
  info.totalEarnings = &statRow(stats, "TotalEarnings", "Total earnings", 110);
  info.gamesPlayed = &statRow(stats, "GamesPlayed", "Games played", 55);
  info.gamesWon = &statRow(stats, "GamesWon", "Games won", 0);
  info.winRate = &statRow(stats, "WinRate", "Win rate", -55);
  info.twoPlayerWins = &statRow(stats, "TwoPlayerWins", "Two-player wins", -110);
  info.fourPlayerWins = &statRow(stats, "FourPlayerWins", "Four-player wins", -165);
  // Besides the value's text, the controller gets this row's caption and value as objects. The
  // paths must match the names given in statRow.
  info.FourPlayerWinsText = stats.Find("FourPlayerWins/Label");
  info.FourPlayerWinsValue = stats.Find("FourPlayerWins/Value");
  SceneObject* self = &window;
  // The turn manager is not part of this window, so the button holds it by Ref; the window closes
  // even if the manager is gone.
  Ref<GameGUIController> g(&gui);
  info.addFriendButton = &button(*panel, "AddFriendButton", "Add friend", {0, -340}, [g, self] {
    self->SetActive(false);
    if (g) g->AddFriendButtonClick();
  }, {320, 96}, "button_green").gameObject();
  closeButton(*panel, {250, 400}, [self] { self->SetActive(false); });
  // A tap on another seat's panel: that seat's picture, name and record (seat numbers are player indices,
  // not screen places, so the index form of ShowPlayerInfo, whose 0 is the local player, does not apply).
  Ref<PlayerInfoController> infoRef(&info);
  // The players are read at the tap, not when the scene is built, so the window shows the current
  // record. Seats out of range and empty slots are dropped silently: with two entries, seat 2 does
  // nothing.
  gui.onShowPlayerInfo = [infoRef](int seat) {
    GameManager& gm = GameManager::Instance();
    if (!infoRef || seat < 0 || seat >= static_cast<int>(gm.playerObjects.size()) || !gm.playerObjects[seat]) return;
    const PlayerObject& p = *gm.playerObjects[seat];
    infoRef->ShowPlayerInfo(p.avatar, p.name, p.data);
  };
}

void buildFriendRequest(App& app, GameGUIController& gui, SceneObject& added) {
  FriendRequestDialog& dialog = app.scenes().CreateRoot("FriendRequest").AddComponent<FriendRequestDialog>();
  SceneObject* panel = nullptr;
  SceneObject& window = ui::window(app, "FriendRequestWindow", {600, 420}, &panel);
  auto& animator = window.AddComponent<Animator>();
  // The state names come from the dialog class, which refers to its animations by them; a literal
  // here could drift apart from it.
  animator.addState(FriendRequestDialog::kShowState, 0.3f);
  animator.addState(FriendRequestDialog::kHideState, 0.3f);
  dialog.window = &window;
  dialog.text = &label(*panel, "Message", "", {0, 90}, 32, {540, 140});
  FriendRequestDialog* d = &dialog;
  dialog.acceptButton =
      &button(*panel, "AcceptButton", "Accept", {-140, -100}, [d] { d->accept(); }, {240, 96}, "button_green")
           .gameObject();
  // Declining only hides the dialog; nothing else is called from here.
  dialog.rejectButton =
      &button(*panel, "RejectButton", "Not now", {140, -100}, [d] { d->hideDialog(); }, {240, 96}, "button_grey")
           .gameObject();
  dialog.addedFriendWindow = &added;
  Ref<FriendRequestDialog> ref(d);
  gui.onFriendRequest = [ref](const std::string& id, const std::string& name) {
    if (ref) ref->showInvitationDialog(id, name, "");
  };
}

// The two components share the root and work on the same panel: one opens and closes it, the other
// gets the panel and its add button. Offline mode is read once, as the HUD button is made, so a
// later change of the flag does not bring the button back.
void buildSmallMenu(App& app, SceneObject& hud) {
  SceneObject& root = app.scenes().CreateRoot("SmallMenu");
  auto& addFriend = root.AddComponent<InMatchAddFriend>();
  auto& check = root.AddComponent<CheckIfPlayerIsFriend>();
  SceneObject& panel = child(root, "Panel", {0, 380}, {360, 380});
  picture(panel, "panel", kPanelColor).cornerRadius = 28;
  auto& animator = panel.AddComponent<Animator>();
  animator.addState(InMatchAddFriend::kShowState, 0.25f);
  animator.addState(InMatchAddFriend::kHideState, 0.25f);
  InMatchAddFriend* a = &addFriend;
  // The trailing underscore is needed: a variable named button would already be in scope in its
  // own initializer and hide the button() function called there.
  SceneObject& button_ =
      button(panel, "AddFriendButton", "Add friend", {0, 60}, [a] { a->AddFriend(); }, {280, 90}, "button_green")
          .gameObject();
  closeButton(panel, {150, 160}, [a] { a->hideMenu(); });
  // Only the panel is hidden; the root with both components stays active.
  panel.SetActive(false);
  addFriend.menu = &panel;
  check.mainObject = &panel;
  check.AddFriendButton = &button_;
  // The HUD's button that opens it, beside the chat button; an offline match has nobody to add.
  button(hud, "FriendMenuButton", "+FRIEND", {190, -590}, [a] { a->showMenu(); }, {170, 62}, "button_blue", 22)
      .gameObject()
      .SetActive(!GameManager::Instance().offlineMode);
}

}  // namespace

// Needs the finished HUD: if GameFinishWindow is unset or has no "Window" child, the share buttons
// are left out without an error.
void buildMatchSocial(SceneObject& gameRoot, GameGUIController& gui) {
  App& app = gameRoot.app();
  SceneObject& added = messageDialog(app, "AddedFriendWindow", "Friend request sent");
  gui.addedFriendWindow = &added;
  buildPlayerInfo(app, gui);
  buildFriendRequest(app, gui, added);
  buildSmallMenu(app, gui.gameObject());
  // The result window's share buttons, beside its leave button.
  if (SceneObject* body = gui.GameFinishWindow ? gui.GameFinishWindow->Find("Window") : nullptr) {
    Ref<GameGUIController> g(&gui);
    button(*body, "ShareButton", "Share", {-250, -375}, [g] { if (g) g->ShareScreenShot(); }, {150, 76},
           "button_blue", 26);
    SceneObject& social =
        button(*body, "SocialShareButton", "Post", {250, -375}, [g] { if (g) g->SocialShare(); }, {150, 76},
               "button_blue", 26)
            .gameObject();
    // The button is always built but shown only for this stored sign-in type; a missing entry
    // leaves it hidden.
    social.SetActive(app.prefs().GetString("LoggedType", "") == "Facebook");
  }
}

}  // namespace td
