// Raster: a CPU picture of premultiplied float RGBA pixels, the working surface of the generated art and of
// text composition. Pixel (0, 0) is the top-left one; coordinates are pixels, x right, y down. Colours come in
// and go out as straight alpha (td::Color, 0xRRGGBBAA words as td::Sprite holds them); inside, premultiplied
// values keep blending and resampling free of dark fringes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/affine.h"

namespace td {

struct Premul {
  float r = 0, g = 0, b = 0, a = 0;
};

class Raster {
 public:
  Raster() = default;
  Raster(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  Premul& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const Premul& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  // Source-over of `color` (straight alpha) covering `coverage` (0..1) of pixel (x, y); outside is ignored.
  void blend(int x, int y, Color color, float coverage);
  // Source-over of `src` with its top-left at (dx, dy), no scaling.
  void composite(const Raster& src, int dx, int dy, float opacity = 1);
  // Source-over of `src` through `dstFromSrc` (source pixel coordinates to ours), bilinear sampling. Meant for
  // rotations and moderate scaling; use resized() for strong reductions.
  void drawTransformed(const Raster& src, const Affine2& dstFromSrc, float opacity = 1);
  // Multiplies every pixel by `factor(x, y)` in 0..1 (a mask, e.g. a circle's coverage).
  template <class F>
  void mask(F factor) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const float f = factor(x + 0.5f, y + 0.5f);
        Premul& p = at(x, y);
        p.r *= f, p.g *= f, p.b *= f, p.a *= f;
      }
  }

  // A copy resampled to w x h with a tent filter as wide as the reduction: sharp when enlarging, free of
  // aliasing when reducing.
  Raster resized(int w, int h) const;

  // Straight-alpha 0xRRGGBBAA words, row-major. Fully transparent pixels take the colour of their visible
  // neighbours, so that a linearly filtered texture shows no dark rim around shapes.
  std::vector<uint32_t> toRgba8() const;
  static Raster fromRgba8(int width, int height, const uint32_t* words);

 private:
  int width_ = 0, height_ = 0;
  std::vector<Premul> pixels_;
};

}  // namespace td
