// AmbientMotion: the mark of a decoration's own motion — a turning progress mark, a swaying star — whose
// frames tell the player nothing new. A visible window draws such motion kFramesPerSecond times a second
// instead of every frame, so that a screen at rest costs little; anything else that changes is drawn at once
// (platform/render/frame_fingerprint.h). A component that moves its object (and the object's children) only
// for the eye derives from it instead of from Component.
#pragma once

#include "platform/engine/component.h"

namespace td {

class AmbientMotion : public Component {
 public:
  static constexpr double kFramesPerSecond = 15;
  // Motion for the eye only: a clock that skips idle frames owes it none (App::frameDemand).
  double nextUpdateAt() const override { return kWhenWoken; }
};

}  // namespace td
