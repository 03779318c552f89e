/*
 * Asks the player about a friend request and carries out the acceptance. showInvitationDialog
 * stores the sender's data and opens the window; accept later reads friendID from there, so it
 * must follow a showInvitationDialog call. hideDialog closes the window without contacting the
 * backend.
 */
#include "menu/friend_request_dialog.h"

#include "core/game_manager.h"
#include "menu/dialog_animation.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"

namespace td {

void FriendRequestDialog::Start() { GameManager::Instance().invitationDialog = &gameObject(); }

void FriendRequestDialog::showInvitationDialog(const std::string& friendId, const std::string& friendName,
                                               const std::string& room) {
  friendID = friendId;
  senderID = friendName;
  roomName = room;
  type = "invited";
  setActive(rejectButton, true);
  setActive(acceptButton, true);
  if (Text* t = text.get()) t->text = friendName + " want to add you to Friends";
  playDialog(window.get(), kShowState, true);
}

void FriendRequestDialog::accept() {
  BackendService* backend = app().get<BackendService>();
  playDialog(window.get(), kHideState, false);
  // Holds its own copy of the Ref instead of this, so the backend's answer can arrive after the
  // dialog is gone.
  auto showAdded = [added = addedFriendWindow] {
    if (SceneObject* w = added.get()) {
      w->SetActive(true);
      w->SetAsLastSibling();
    }
  };
  // Without a backend the confirmation still appears, and only the log records the failure.
  if (!backend) {
    showAdded();
    return app().log().error("Error adding friend: no backend");
  }
  // Taken now because the callbacks log through the App without going through the dialog.
  App* appPtr = &app();
  backend->addFriend(
      friendID,
      [appPtr, showAdded] {
        showAdded();
        appPtr->log().info("Added friend successfully");
      },
      [appPtr, showAdded](const ServiceError& e) {
        showAdded();
        appPtr->log().error(std::string("Error adding friend: ") + serviceErrorCodeName(e.code));
      });
}

void FriendRequestDialog::hideDialog() { playDialog(window.get(), kHideState, false); }

}  // namespace td
