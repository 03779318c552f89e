// FriendsMenu: the menu's friends list and coins leaderboard. The session manager's queries
// (SessionManager::GetBackendFriends / GetLeaderboards) hand it the rows' player ids with empty names at once
// and each row's name (and coins) as the listed player's record arrives; this component builds the rows from
// the scene's row templates, fills their pictures from the same records, shows presence, filters by name,
// removes a friend after a confirmation and challenges one into the local player's private room.
//
// Rows (made by friendRow / leaderboardRow, under `list` / `listLeaderboards`, and named "Friend<i>" /
// "Leader<i>" by their place in the list, from 0) hold the named children
// "FriendName", "InviteFriendButton", "DeleteFriend", "Avatar/FriendAvatar", and on leaderboard rows
// "Position" and "CoinsCount"; a FriendRowState on each row keeps the row player's id and its status marks.
// A row stays hidden until its name arrives. Shown rows are stacked from the top of their list, rowHeight
// apart, in list order, one page (as many as the list's height holds) at a time: scrollFriends /
// scrollLeaderboards turn the pages, and rows off the page are drawn at scale 0.
//
// A listed player's record is another player's data: a missing or unusable "AvatarIndex" keeps the template
// picture, a picture address is downloaded only when it is http(s), and a row whose record has no
// "PlayerName" shows "Player" (a row named by nothing would stay hidden for good).
//
// Main thread only; registers itself as GameManager::friendsMenu when it starts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

// The state of a friend or leaderboard row: the row player's backend id and its presence marks.
class FriendRowState : public Component {
 public:
  std::string playerId;
  Ref<Image> statusIndicator;
  Ref<Text> statusIndicatorText;
};

class FriendsMenu : public Component {
 public:
  static constexpr const char* kObjectName = "FriendsMenu";
  static constexpr std::size_t kShortNameLimit = 13;  // longer names at row creation are cut to 12 + "..."
  static constexpr const char* kUnnamedPlayer = "Player";
  static constexpr float rowHeight = 104;
  static constexpr const char* kNoFriendsText = "No friends yet: add players from their panel in a match";
  static constexpr const char* kNoRoomText = "Create a private room first, then invite from its waiting screen";

  // --- scene references
  Ref<SceneObject> list, listLeaderboards;   // row containers
  Ref<SceneObject> friendsMenu, leaderboardsMenu;
  Ref<InputField> filterInputField;
  Ref<SceneObject> confirmDialog;
  Ref<Text> confirmDialogText;
  Ref<Button> confirmDialogButton;
  Ref<Image> myLeaderboardAvatar;
  Ref<Text> myLeaderboardName, myLeaderboardCoins, myLeaderboardPosition;
  // The row templates: each makes one row (with the named children above) under the given container.
  std::function<SceneObject&(SceneObject& container)> friendRow, leaderboardRow;

  // --- run-time state
  std::vector<Ref<SceneObject>> friendsObjects, LeaderboardsObjects;  // rows in display order
  std::vector<Picture> playersAvatars;                                 // the built-in avatars

  void Start() override;
  void OnDestroy() override;

  // --- friends (calls of the session manager)
  void addBackendFriends(const std::vector<std::string>& playerIds, const std::vector<std::string>& names,
                         const std::vector<std::string>& socialIds);
  void updateName(int i, const std::string& text, const std::string& id);
  // 0 → "Offline", red; 2 → "Online", green; any other status leaves the rows as they are.
  void updateFriendStatus(int status, const std::string& id);
  void showFriends();
  void hideFriends();
  void FilterFriends();
  // --- row buttons
  void RemoveFriend(const std::string& id, const std::string& name, SceneObject* row);
  void removeFriendRequest(const std::string& id, SceneObject* row);
  // Invites the friend into the local player's private room (GameManager::privateRoomID); without one the
  // invitation would name no room, so it is not sent and the menu says so.
  void ChallengeFriend(const std::string& id);
  // A social-network app request to that one person; its reward as the main menu's invitation.
  void InviteFriend(const std::string& id);

  // --- leaderboard
  void addLeaderboardsToMenu(const std::vector<std::string>& playerIds, const std::vector<std::string>& names,
                             const std::vector<std::string>& socialIds, int position);
  void updateNameLeaderboards(int i, const std::string& text, const std::string& id, const std::string& coins);
  void updateMyLeaderboardObject(const std::string& position);
  void showLeaderboards();
  void hideLeaderboards();

  // Fills `image` (and shows `imageObject`) from the record of player `id`.
  void getFriendImageUrl(const std::string& id, Ref<Image> image, Ref<SceneObject> imageObject);

  // Turns the page of shown rows by `pages` (negative: back); stops at the first and the last page.
  void scrollFriends(int pages);
  void scrollLeaderboards(int pages);
  // The shown rows (in list order) that are on the current page.
  std::vector<SceneObject*> rowsOnPage(bool leaderboard);

  // A name longer than kShortNameLimit characters (code points) as its first 12 followed by "...".
  static std::string shortened(const std::string& name);
  // The line under the friends list (a refused challenge, for instance); empty hides it.
  Ref<Text> notice;

 private:
  void takeAvatars();
  void clearRows(std::vector<Ref<SceneObject>>& rows);
  // Stacks the shown rows of `rows` from the top of their container, the page from row `first` on.
  void layout(std::vector<Ref<SceneObject>>& rows, int& first);
  void layout(bool leaderboard);
  static int pageRows(const std::vector<Ref<SceneObject>>& rows);
  static int shownCount(const std::vector<Ref<SceneObject>>& rows);
  int firstFriend_ = 0, firstLeader_ = 0;
  void showStatus(SceneObject& row, int status);
  int statusListener_ = 0;
};

}  // namespace td
