// LeaveConfirmDialog: the match's LEAVE button asks first while the local player still plays, online and
// offline alike: leaving then forfeits the stake taken when the match started, so the question names it and
// offers to stay. A player who has finished, or whose match is over, is not asked: LEAVE does what it did
// (the result window, or back to the menu). The dialog's object holds the component and stays active;
// `window` is the dimmed screen with the question, shown while it is asked. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class GameGUIController;
class Text;

class LeaveConfirmDialog : public Component {
 public:
  Ref<GameGUIController> gui;
  Ref<SceneObject> window;
  Ref<Text> message;

  // The match's LEAVE button.
  void LeavePressed();
  // The dialog's buttons.
  void Leave();
  void Stay();
  bool asking() const;

  // The question's text for a stake of `stake` coins.
  static std::string messageFor(int64_t stake);
};

}  // namespace td
