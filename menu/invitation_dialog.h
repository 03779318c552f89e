// InvitationDialog: the menu's answer to an invitation into another player's private room. The session
// manager hands it each invitation that arrives (SessionManager::onPrivateMessage); with the local setting
// StaticStrings::PrivateRoomKey other than 0 it only logs "Invitations OFF". Accepting leaves the room the
// player waits in, if any, and joins the invitation's room once the room service is back at its master;
// too few coins for the stake end in the not-enough-coins dialog. Rejecting only closes it.
//
// The invitation's stake (kept as senderID) becomes GameManager::payoutCoins only when it is accepted, so an
// invitation refused or switched off leaves the stake of the room the player waits in alone. When the
// room's own listing names a stake, the listing's wins at the join (the room decides what its match costs,
// not the message about it).
//
// The component sits on an always-active object and registers it as GameManager::invitationDialog when it
// starts; `window` is the dialog that opens and closes. Main thread only.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"
#include "platform/services/room_service.h"

namespace td {

class InvitationDialog : public Component, public RoomServiceListener {
 public:
  static constexpr const char* kShowState = "InvitationDialogShow";
  static constexpr const char* kHideState = "InvitationDialogHide";
  static constexpr const char* kAccepted = "accepted";

  Ref<SceneObject> window;  // carries an Animator with the two states
  Ref<Text> text, payoutCoinsText;
  Ref<SceneObject> okButton, rejectButton, acceptButton;
  std::string senderID, roomName, type;
  bool leftRoom = false;
  bool Joined = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // type and table are kept for the caller's sake; `stake` is shown and kept as senderID.
  void showInvitationDialog(int type, const std::string& name, const std::string& stake, const std::string& room,
                            int table);
  // The accept button passes "accepted"; any other answer only closes the dialog.
  void hideDialog(const std::string& answer);
  void JoinRoom(const std::string& answer);

  // RoomServiceListener: back at the master after leaving the room the player waited in.
  void onConnectedToMaster() override;

 private:
};

}  // namespace td
