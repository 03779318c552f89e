// FriendRequestDialog: the match's answer to a friend request another player sent from its
// player-information window (event 177, shown on the request's target only). Accepting adds the sender as
// a friend on the backend; the confirmation window shows whatever the answer, the log tells which.
// It registers its object as GameManager::invitationDialog when it starts. Main thread only.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

class FriendRequestDialog : public Component {
 public:
  static constexpr const char* kShowState = "AddFriendAnimation";
  static constexpr const char* kHideState = "InvitationDialogHide";

  Ref<SceneObject> window;  // carries an Animator with the two states
  Ref<Text> text;
  Ref<SceneObject> rejectButton, acceptButton, addedFriendWindow;
  std::string senderID, roomName, type, friendID;

  void Start() override;
  void showInvitationDialog(const std::string& friendId, const std::string& friendName, const std::string& room);
  void accept();
  void hideDialog();
};

}  // namespace td
