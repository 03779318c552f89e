/*
 * Loops one animation state by replaying it whenever it ends, after a random wait during which the
 * Animator is disabled, and derives the tilt from its progress.
 */
#include "menu/menu_effect.h"

#include <cmath>

namespace td {

void MenuEffect::Start() {
  auto* animator = GetComponent<Animator>();
  if (!animator) return;
  animator->setEnabled(false);
  animator->onStateEnd = [animator](const std::string& state) {
    if (state == kState) animator->Play(kState);
  };
  StartCoroutine(begin());
}

Routine MenuEffect::begin() {
  co_await WaitForSeconds{app().random().Range(0.0f, 1.0f)};
  if (auto* animator = GetComponent<Animator>()) {
    animator->setEnabled(true);
    animator->speed = app().random().Range(0.1f, 0.3f);
    animator->Play(kState);
  }
}

void MenuEffect::Update() {
  auto* animator = GetComponent<Animator>();
  if (!animator || !animator->enabled() || animator->currentState() != kState) return;
  // One full sine wave per pass: with 8 degrees, progress 0.25 tilts by +8 and 0.75 by -8, and
  // both ends are 0, so the replay starts without a jump.
  gameObject().rect().rotation = swayDegrees * std::sin(animator->progress() * 2 * 3.14159265f);
}

}  // namespace td
