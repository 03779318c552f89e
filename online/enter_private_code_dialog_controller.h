// EnterPrivateCodeDialogController: the dialog in which a player types a private room's eight-digit code.
// The join button is usable only once eight characters are entered. Joining looks the code up in the
// lobby's room list: a room of that name is joined when the player's coins cover its stake ("pc"), and the
// rule mode comes from its "rt"; then the game configuration screen's start step runs, whose coin check
// shows the not-enough-coins dialog for a stake that is not covered (a room without a usable stake counts
// as not covered). A code that names no room shows failedDialog.
//
// Scene data: the entry, its hint, the button, the object holding GameConfigurationController, the
// failure dialog.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

class EnterPrivateCodeDialogController : public Component {
 public:
  Ref<InputField> inputField;
  Ref<SceneObject> confirmationText;
  Ref<Button> joinButton;
  Ref<SceneObject> GameConfiguration;
  Ref<SceneObject> failedDialog;

  void Awake() override;
  void Start() override;
  // The dialog opens: empty entry, no hint, join not usable.
  void OnEnable() override;
  void onValueChanged();
  void JoinByRoomID();
  // The close button.
  void closeDialog();

  // The stake a room without a usable "pc" is given, which no balance covers.
  static constexpr int kUnknownStake = 2147483647;

 private:
  int changeHandler_ = 0;
};

}  // namespace td
