/*
 * Windows and their animations are optional here: a null window, a missing Animator or an unknown
 * state is skipped silently.
 */
#include "menu/dialog_animation.h"

#include "platform/engine/animator.h"

namespace td {

void playIfPresent(SceneObject* object, const char* state) {
  if (!object) return;
  if (auto* animator = object->GetComponent<Animator>(); animator && animator->hasState(state)) animator->Play(state);
}

void playDialog(SceneObject* window, const char* state, bool shown) {
  if (!window) return;
  if (shown) {
    window->SetActive(true);
    window->SetAsLastSibling();
  }
  playIfPresent(window, state);
  // Runs in the same call as Play, without waiting for the animation.
  if (!shown) window->SetActive(false);
}

}  // namespace td
