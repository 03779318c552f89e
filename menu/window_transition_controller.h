// WindowTransitionController: the show and hide animation of a menu window. Whenever the window becomes
// active its Animator plays "ShowScreen" from the start; HideScreen() plays "HideScreen", at whose end the
// window deactivates itself (DisableGameObject). A window without those animator states is shown and hidden
// at once.
#pragma once

#include "platform/engine/component.h"

namespace td {

class WindowTransitionController : public Component {
 public:
  static constexpr const char* kShowState = "ShowScreen";
  static constexpr const char* kHideState = "HideScreen";

  void Awake() override;
  void OnEnable() override;

  void HideScreen();
  void DisableGameObject();
};

}  // namespace td
