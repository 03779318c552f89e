#include "menu/friend_request_dialog.h"

#include "core/game_manager.h"
#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"

namespace td {

namespace {

void play(const Ref<SceneObject>& window, const char* state, bool shown) {
  SceneObject* w = window.get();
  if (!w) return;
  if (shown) {
    w->SetActive(true);
    w->SetAsLastSibling();
  }
  if (auto* animator = w->GetComponent<Animator>(); animator && animator->hasState(state)) animator->Play(state);
  if (!shown) w->SetActive(false);
}

}  // namespace

void FriendRequestDialog::Start() { GameManager::Instance().invitationDialog = &gameObject(); }

void FriendRequestDialog::showInvitationDialog(const std::string& friendId, const std::string& friendName,
                                               const std::string& room) {
  friendID = friendId;
  senderID = friendName;
  roomName = room;
  type = "invited";
  if (SceneObject* o = rejectButton.get()) o->SetActive(true);
  if (SceneObject* o = acceptButton.get()) o->SetActive(true);
  if (Text* t = text.get()) t->text = friendName + " want to add you to Friends";
  play(window, kShowState, true);
}

void FriendRequestDialog::accept() {
  BackendService* backend = app().get<BackendService>();
  play(window, kHideState, false);
  auto showAdded = [added = addedFriendWindow] {
    if (SceneObject* w = added.get()) {
      w->SetActive(true);
      w->SetAsLastSibling();
    }
  };
  if (!backend) {
    showAdded();
    return app().log().error("Error adding friend: no backend");
  }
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

void FriendRequestDialog::hideDialog() { play(window, kHideState, false); }

}  // namespace td
