// MenuEffect: the idle animation of a menu decoration. Its Animator starts after a random delay of 0 to 1
// seconds at a random speed of 0.1 to 0.3 and plays "Menu_Effect" over and over, so that several decorations
// never move in step; the decoration sways with the animation (ambient motion: a window at rest draws it
// only a few times a second).
#pragma once

#include "platform/engine/ambient_motion.h"
#include "platform/engine/engine.h"

namespace td {

class MenuEffect : public AmbientMotion {
 public:
  static constexpr const char* kState = "Menu_Effect";
  float swayDegrees = 8;  // largest tilt either way

  void Start() override;
  void Update() override;

 private:
  Routine begin();
};

}  // namespace td
