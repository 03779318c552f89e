// What a window frame would show, summed up in one number, so that the window draws only when something it
// shows has changed: every drawn object (scene_layout.h's draw list) with its place on the canvas and what
// its Image, Text and InputField hold (picture, tint, fill, words, size, colour, alignment), the caret's
// blink phase and the on-screen note. Equal fingerprints mean equal pixels, except where a picture's own
// pixels change in place (a sprite is kept by pointer) or time itself is drawn: a playing Animator (the
// rolling die's faces follow the clock) makes the frame `animating`, which is drawn whatever its number.
// Objects under an AmbientMotion component (platform/engine/ambient_motion.h) count without their place on
// the canvas and their animators: their motion makes the frame `ambient`, drawn at the ambient rate.
#pragma once

#include <cstdint>

#include "platform/engine/app.h"
#include "platform/render/renderer.h"

namespace td {

struct FrameLook {
  uint64_t fingerprint = 0;
  bool animating = false;  // drawn every frame while true
  bool ambient = false;    // decorations move: drawn AmbientMotion::kFramesPerSecond times a second
};

FrameLook frameLook(App& app, const FrameOverlay& overlay);

}  // namespace td
