// The match's small add-friend menu, for the opponent of the room (the first other player):
//   InMatchAddFriend   showMenu / hideMenu play the menu's animation states; AddFriend tells the room
//                      (event 192, the number 1) and asks the backend to add the opponent as a friend — on
//                      success the button goes and the menu shrinks to kShortHeight;
//   CheckIfPlayerIsFriend  when the menu starts: publishes the menu and its button (GameManager::smallMenu,
//                      friendButtonMenu) and hides the button at once offline or when the opponent already
//                      is a friend.
// Main thread only.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class InMatchAddFriend : public Component {
 public:
  static constexpr const char* kShowState = "ShowMenuAnimation";
  static constexpr const char* kHideState = "hideMenuAnimation";
  static constexpr float kShortHeight = 260;

  Ref<SceneObject> menu;  // carries an Animator with the two states

  void showMenu();
  void hideMenu();
  void AddFriend();
  // The nick name (backend id) of the first other player of the room; empty when there is none.
  std::string opponentId() const;
};

class CheckIfPlayerIsFriend : public Component {
 public:
  Ref<SceneObject> mainObject, AddFriendButton;
  void Start() override;
};

// Hides the small menu's friend button and shrinks the menu (GameManager::friendButtonMenu, smallMenu).
void hideInMatchFriendButton();

}  // namespace td
