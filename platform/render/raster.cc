/*
 * Blends, resamples and converts float pictures with premultiplied alpha. Single-colour blending,
 * compositing and transformed drawing all put the source over what is already there, so callers
 * must draw from back to front. These three clip to the target's bounds, because at() itself
 * checks nothing. Resizing runs once along x and once along y with weights worked out beforehand.
 * Colours become straight alpha on the way out to 8-bit words and are multiplied again on the way
 * in.
 */
#include "platform/render/raster.h"

#include <algorithm>
#include <cmath>

namespace td {

// Negative sizes become zero before the pixel count is formed from the clamped members, which must
// therefore be declared ahead of pixels_. The cast makes the product a size_t, so it cannot
// overflow an int.
Raster::Raster(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * height_) {}

void Raster::blend(int x, int y, Color color, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = std::clamp(color.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  Premul& d = at(x, y);
  const float k = 1 - a;
  // The incoming colour is straight and gets its alpha here; the stored one already has it. White
  // with alpha 0.5 and coverage 0.5 on a clear pixel stores 0.25 in all four channels.
  d.r = color.r * a + d.r * k;
  d.g = color.g * a + d.g * k;
  d.b = color.b * a + d.b * k;
  d.a = a + d.a * k;
}

namespace {
// Source over destination, both premultiplied, the source scaled by `opacity`.
void blendOver(Premul& d, const Premul& s, float opacity) {
  // Opacity scales alpha and colour alike, which keeps the result premultiplied. A source alpha of
  // 0.5 at opacity 0.5 leaves 0.75 of the destination.
  const float k = 1 - s.a * opacity;
  d.r = s.r * opacity + d.r * k;
  d.g = s.g * opacity + d.g * k;
  d.b = s.b * opacity + d.b * k;
  d.a = s.a * opacity + d.a * k;
}
}  // namespace

void Raster::composite(const Raster& src, int dx, int dy, float opacity) {
  for (int y = 0; y < src.height_; ++y) {
    const int ty = y + dy;
    // The offset may be negative or push the source past an edge; the overhanging part is dropped.
    if (ty < 0 || ty >= height_) continue;
    for (int x = 0; x < src.width_; ++x) {
      const int tx = x + dx;
      if (tx < 0 || tx >= width_) continue;
      const Premul& s = src.at(x, y);
      if (s.a <= 0) continue;
      blendOver(at(tx, ty), s, opacity);
    }
  }
}

namespace {
Premul sampleBilinear(const Raster& r, float x, float y) {
  // Pixel centres at +0.5; outside the picture is transparent.
  x -= 0.5f;
  y -= 0.5f;
  // floor, not a plain cast, which would round towards zero: x = 0.2 becomes -0.3 after the shift,
  // giving x0 = -1 and fx = 0.7. Pixel 0 then weighs 0.7 and the rest is transparent, so edges
  // fade out smoothly.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  Premul out;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int px = x0 + i, py = y0 + j;
      if (px < 0 || py < 0 || px >= r.width() || py >= r.height()) continue;
      const float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
      const Premul& p = r.at(px, py);
      out.r += p.r * w, out.g += p.g * w, out.b += p.b * w, out.a += p.a * w;
    }
  return out;
}
}  // namespace

void Raster::drawTransformed(const Raster& src, const Affine2& dstFromSrc, float opacity) {
  // Target pixels are traced back to the source through the inverse, so a rotation or enlargement
  // leaves no holes. A transform without an inverse draws nothing.
  const auto inv = dstFromSrc.inverse();
  if (!inv || src.empty()) return;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (Vec2 corner : {Vec2{0, 0}, Vec2{float(src.width_), 0}, Vec2{0, float(src.height_)},
                      Vec2{float(src.width_), float(src.height_)}}) {
    const Vec2 p = dstFromSrc.apply(corner);
    minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
  }
  // After a rotation any corner can be the outermost, hence the box around all four. The extra
  // pixel on each side takes in the soft edge of the bilinear filter.
  const int x0 = std::max(0, static_cast<int>(std::floor(minX)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(minY)) - 1);
  const int x1 = std::min(width_, static_cast<int>(std::ceil(maxX)) + 1);
  const int y1 = std::min(height_, static_cast<int>(std::ceil(maxY)) + 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Vec2 s = inv->apply({x + 0.5f, y + 0.5f});
      const Premul p = sampleBilinear(src, s.x, s.y);
      if (p.a <= 0) continue;
      blendOver(at(x, y), p, opacity);
    }
}

namespace {
// One axis of a separable resample: `n` lines of `srcLen` samples (strided) into `dstLen` samples.
struct Tap {
  int index;
  float weight;
};
// Lists, for each target sample, the source samples it mixes and their weights. Going from 4 to 2,
// target 0 has its centre at 1 and radius 2: samples -1 to 2 weigh 0.25, 0.75, 0.75 and 0.25, then
// are divided by their sum 2.
std::vector<std::vector<Tap>> tentWeights(int srcLen, int dstLen) {
  std::vector<std::vector<Tap>> out(dstLen);
  const float scale = static_cast<float>(srcLen) / dstLen;  // source pixels per target pixel
  // A radius of at least one source pixel makes enlarging blend between neighbours.
  const float radius = std::max(1.0f, scale);
  for (int i = 0; i < dstLen; ++i) {
    const float centre = (i + 0.5f) * scale;  // in source pixel coordinates
    const int lo = static_cast<int>(std::floor(centre - radius));
    const int hi = static_cast<int>(std::ceil(centre + radius));
    float total = 0;
    for (int s = lo; s <= hi; ++s) {
      // Positions beyond the edge reuse the edge pixel. An index may then occur twice in a list,
      // which is fine because the contributions add up.
      const int clamped = std::clamp(s, 0, srcLen - 1);
      const float w = std::max(0.0f, 1 - std::fabs((s + 0.5f) - centre) / radius);
      if (w <= 0) continue;
      out[i].push_back({clamped, w});
      total += w;
    }
    for (auto& t : out[i]) t.weight /= total;
  }
  return out;
}
}  // namespace

Raster Raster::resized(int w, int h) const {
  if (w <= 0 || h <= 0 || empty()) return Raster(std::max(0, w), std::max(0, h));
  if (w == width_ && h == height_) return *this;
  // Two passes cost far fewer reads than one two-dimensional filter. The first changes the width
  // and keeps the height, so the second must read mid and not this raster.
  const auto wx = tentWeights(width_, w);
  Raster mid(w, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < w; ++x) {
      Premul acc;
      for (const Tap& t : wx[x]) {
        const Premul& p = at(t.index, y);
        acc.r += p.r * t.weight, acc.g += p.g * t.weight, acc.b += p.b * t.weight, acc.a += p.a * t.weight;
      }
      mid.at(x, y) = acc;
    }
  const auto wy = tentWeights(height_, h);
  Raster out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Premul acc;
      for (const Tap& t : wy[y]) {
        const Premul& p = mid.at(x, t.index);
        acc.r += p.r * t.weight, acc.g += p.g * t.weight, acc.b += p.b * t.weight, acc.a += p.a * t.weight;
      }
      out.at(x, y) = acc;
    }
  return out;
}

namespace {
uint32_t to8(float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::vector<uint32_t> Raster::toRgba8() const {
  std::vector<uint32_t> out(pixels_.size());
  // The bleed below reads only pixels flagged here and writes only the others, so it can work in
  // place and colour spreads by exactly one pixel.
  std::vector<char> visible(pixels_.size());
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Premul& p = pixels_[i];
    const uint32_t a = to8(p.a);
    visible[i] = a > 0;
    // Tested after rounding, so alpha too faint for 8 bits counts as transparent; it also keeps
    // zero out of the divisions below.
    if (a == 0) {
      out[i] = 0;
      continue;
    }
    out[i] = to8(p.r / p.a) << 24 | to8(p.g / p.a) << 16 | to8(p.b / p.a) << 8 | a;
  }
  // Bleed: transparent pixels next to visible ones take their average colour (alpha stays 0).
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t i = static_cast<size_t>(y) * width_ + x;
      if (visible[i]) continue;
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
          const size_t j = static_cast<size_t>(ny) * width_ + nx;
          if (!visible[j]) continue;
          r += out[j] >> 24, g += (out[j] >> 16) & 0xff, b += (out[j] >> 8) & 0xff, ++n;
        }
      if (n) out[i] = (r / n) << 24 | (g / n) << 16 | (b / n) << 8;
    }
  return out;
}

// Needs width * height readable words. 0xFF000080 has alpha 128 / 255, about 0.502, and is stored
// with red 0.502 too.
Raster Raster::fromRgba8(int width, int height, const uint32_t* words) {
  Raster r(width, height);
  for (size_t i = 0; i < r.pixels_.size(); ++i) {
    const uint32_t w = words[i];
    const float a = (w & 0xff) / 255.0f;
    r.pixels_[i] = {(w >> 24) / 255.0f * a, ((w >> 16) & 0xff) / 255.0f * a, ((w >> 8) & 0xff) / 255.0f * a, a};
  }
  return r;
}

}  // namespace td
