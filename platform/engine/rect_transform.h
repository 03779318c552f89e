// RectTransform: where a scene object sits, in reference units of the portrait canvas (720 x 1280, y up,
// origin at the canvas centre for root objects). `anchoredPosition` is relative to the parent's centre;
// `size` is the object's width and height before scale; rotation is degrees about z, counter-clockwise.
#pragma once

#include "platform/engine/math.h"

namespace td {

struct RectTransform {
  Vec2 anchoredPosition{};
  Vec2 size{100, 100};
  Vec3 scale{1, 1, 1};
  float rotation = 0;  // degrees about z
};

// The reference canvas every scene is laid out on.
inline constexpr float kCanvasWidth = 720;
inline constexpr float kCanvasHeight = 1280;
inline constexpr Vec2 kCanvasSize{kCanvasWidth, kCanvasHeight};

}  // namespace td
