/*
 * Links the animator to the object's active flag: Awake subscribes to state ends, OnEnable and
 * HideScreen start states, and the deactivation follows from that subscription or, without a hide
 * state, directly.
 */
#include "menu/window_transition_controller.h"

#include "platform/engine/animator.h"
#include "platform/engine/scene_object.h"

namespace td {

void WindowTransitionController::Awake() {
  if (auto* animator = GetComponent<Animator>())
    animator->onStateEnd = [this](const std::string& state) {
      // The end of the show state must not close the window.
      if (state == kHideState) DisableGameObject();
    };
}

void WindowTransitionController::OnEnable() {
  if (auto* animator = GetComponent<Animator>())
    if (animator->hasState(kShowState)) animator->Play(kShowState);
}

void WindowTransitionController::HideScreen() {
  auto* animator = GetComponent<Animator>();
  if (animator && animator->hasState(kHideState)) animator->Play(kHideState);
  else DisableGameObject();
}

void WindowTransitionController::DisableGameObject() { gameObject().SetActive(false); }

}  // namespace td
