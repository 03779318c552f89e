// Viewport: the reference canvas (kCanvasWidth x kCanvasHeight, origin at its centre, y up) fitted into a
// window of pixels, as large as it fits and centred, with bars on the two other sides (letterboxing).
#pragma once

#include <algorithm>

#include "platform/engine/rect_transform.h"
#include "platform/render/affine.h"

namespace td {

struct Viewport {
  int width = 0, height = 0;  // of the window, pixels
  float scale = 1;            // pixels per reference unit
  float left = 0, top = 0;    // pixel position of the canvas's top-left corner

  static Viewport fit(int pixelWidth, int pixelHeight) {
    Viewport v;
    v.width = pixelWidth;
    v.height = pixelHeight;
    v.scale = std::min(pixelWidth / kCanvasWidth, pixelHeight / kCanvasHeight);
    v.left = (pixelWidth - kCanvasWidth * v.scale) / 2;
    v.top = (pixelHeight - kCanvasHeight * v.scale) / 2;
    return v;
  }
  // Canvas units to window pixels (y down).
  Affine2 canvasToPixels() const {
    return {scale, 0, 0, -scale, left + kCanvasWidth / 2 * scale, top + kCanvasHeight / 2 * scale};
  }
  Vec2 pixelsToCanvas(Vec2 p) const {
    return {(p.x - left) / scale - kCanvasWidth / 2, kCanvasHeight / 2 - (p.y - top) / scale};
  }
};

}  // namespace td
