/*
 * Counts game time for the playing state and reports its end once; Play sets the state that Update
 * advances and that progress and nextUpdateAt read.
 */
#include "platform/engine/animator.h"

#include <algorithm>

#include "platform/engine/app.h"
#include "platform/engine/scene_object.h"

namespace td {

void Animator::Play(const std::string& state) {
  if (!hasState(state)) {
    app().log().error("Animator on '" + gameObject().name() + "' has no state '" + state + "'");
    return;
  }
  current_ = state;
  elapsed_ = 0;
  playing_ = true;
}

float Animator::progress() const {
  auto it = states_.find(current_);
  if (it == states_.end() || it->second <= 0) return playing_ ? 0.0f : 1.0f;
  return std::clamp(elapsed_ / it->second, 0.0f, 1.0f);
}

double Animator::nextUpdateAt() const {
  if (!playing_ || speed <= 0) return kWhenWoken;
  auto it = states_.find(current_);
  const float length = it == states_.end() ? 0.0f : it->second;
  // With 1 second left at speed 2, the end is 0.5 seconds ahead.
  return app().time() + std::max(0.0f, length - elapsed_) / speed;
}

void Animator::Update() {
  if (!playing_) return;
  elapsed_ += app().clock().deltaTime() * speed;
  const float length = states_[current_];
  if (elapsed_ + 1e-6f >= length) {
    // Cleared before the callback, and the name copied, so that the callback may Play another
    // state without having it stopped or the name change under it.
    playing_ = false;
    const std::string ended = current_;
    if (onStateEnd) onStateEnd(ended);
  }
}

}  // namespace td
