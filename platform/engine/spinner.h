// Spinner: turns its object steadily, clockwise, while it is active (a progress ring while players are
// found, the loading mark): a screen that waits shows that it is alive. It counts unscaled time, so it turns
// on under a paused game too, and the angle it reaches depends only on the frames' lengths. Its motion is
// ambient: a window draws it at a modest rate.
#pragma once

#include <cmath>

#include "platform/engine/ambient_motion.h"
#include "platform/engine/app.h"
#include "platform/engine/scene_object.h"

namespace td {

class Spinner : public AmbientMotion {
 public:
  float degreesPerSecond = 270;

  void Update() override {
    float& angle = gameObject().rect().rotation;
    angle = std::fmod(angle - degreesPerSecond * app().clock().unscaledDeltaTime(), 360.0f);
  }
};

}  // namespace td
