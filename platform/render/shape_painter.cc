/*
 * Builds shapes as closures that return a signed distance, and paints as closures that return a
 * colour, then samples both at each pixel centre to blend into the raster. Combining shapes wraps
 * their distance functions in a new one, so nothing is rasterised before Painter::fill. The bounds
 * only limit which pixels fill visits, so each operation has to keep its box large enough for the
 * result. The closures hold their data by value and can outlive the arguments they were made from.
 */
#include "platform/render/shape_painter.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {
constexpr float kPi = 3.14159265358979f;
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Box boundsOf(const std::vector<Vec2>& pts) {
  // Starts inside out, so the first point sets all four sides.
  Box b{1e30f, 1e30f, -1e30f, -1e30f};
  for (Vec2 p : pts) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
  return b;
}
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 pa = p - a, ba = b - a;
  const float len2 = dot(ba, ba);
  // h is how far along the segment the nearest point lies, held to 0..1 so that points past an end
  // measure to that end. From (0,0) to (10,0), the point (13,4) gives 1.3, held to 1, and a
  // distance of 5. A segment of zero length measures to a.
  const float h = len2 > 0 ? std::clamp(dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
  return (pa - ba * h).length();
}
}  // namespace

namespace shape {

Shape circle(Vec2 c, float r) {
  return {[c, r](Vec2 p) { return (p - c).length() - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape ellipse(Vec2 c, float rx, float ry) {
  // Distance scaled by the smaller radius: exact on circles, close enough on mild ellipses for edge coverage.
  const float m = std::min(rx, ry);
  return {[c, rx, ry, m](Vec2 p) {
            const float x = (p.x - c.x) / rx, y = (p.y - c.y) / ry;
            return (std::sqrt(x * x + y * y) - 1) * m;
          },
          {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape roundedBox(float x0, float y0, float x1, float y1, float radius) {
  const Vec2 c{(x0 + x1) / 2, (y0 + y1) / 2};
  const Vec2 half{(x1 - x0) / 2, (y1 - y0) / 2};
  // A radius above half the shorter side would make the corners overlap: a 40 x 20 box asked for
  // 50 gets 10 and becomes a pill.
  radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  return {[c, half, radius](Vec2 p) {
            // qx and qy are measured from the inner box that remains when the radius is taken off
            // each side. Both are positive only in a corner region, where the distance to the
            // corner's centre rounds the edge.
            const float qx = std::fabs(p.x - c.x) - half.x + radius;
            const float qy = std::fabs(p.y - c.y) - half.y + radius;
            const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
            return outside + std::min(std::max(qx, qy), 0.0f) - radius;
          },
          {x0, y0, x1, y1}};
}

Shape polygon(std::vector<Vec2> pts) {
  const Box b = boundsOf(pts);
  return {[pts = std::move(pts)](Vec2 p) {
            float d = 1e30f;
            bool inside = false;
            const size_t n = pts.size();
            // j trails i and starts at the last point, which closes the outline.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
              d = std::min(d, segmentDistance(p, pts[j], pts[i]));
              const Vec2 a = pts[i], c = pts[j];
              // Each edge crossed to the right of p flips the state, so an odd count means inside.
              // Comparing with > on both ends counts a shared vertex once and skips horizontal
              // edges, which would divide by zero.
              if ((a.y > p.y) != (c.y > p.y) && p.x < (c.x - a.x) * (p.y - a.y) / (c.y - a.y) + a.x) inside = !inside;
            }
            return inside ? -d : d;
          },
          b};
}

Shape star(Vec2 c, float outer, float inner, int points, float rotationDeg) {
  std::vector<Vec2> pts;
  for (int i = 0; i < points * 2; ++i) {
    const float r = i % 2 ? inner : outer;
    // Tips and notches alternate in equal steps: 5 points make 10 vertices 36 degrees apart.
    const float a = (rotationDeg + i * 180.0f / points) * kPi / 180.0f;
    pts.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
  }
  return polygon(std::move(pts));
}

Shape segment(Vec2 a, Vec2 b, float width) {
  const float h = width / 2;
  return {[a, b, h](Vec2 p) { return segmentDistance(p, a, b) - h; },
          {std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h, std::max(a.y, b.y) + h}};
}

// a1 should not be below a0, or only the two round ends remain. The bounds cover the whole ring,
// however short the arc is.
Shape arc(Vec2 c, float radius, float a0, float a1, float width) {
  const float h = width / 2;
  const float r0 = a0 * kPi / 180, r1 = a1 * kPi / 180;
  const Vec2 e0{c.x + radius * std::cos(r0), c.y + radius * std::sin(r0)};
  const Vec2 e1{c.x + radius * std::cos(r1), c.y + radius * std::sin(r1)};
  return {[=](Vec2 p) {
            // atan2 gives -180 to 180 degrees, so the angle is turned until it lies within one
            // turn from a0. For an arc from 270 to 360, a point at -45 becomes 315 and counts as
            // on it.
            float ang = std::atan2(p.y - c.y, p.x - c.x);
            while (ang < r0) ang += 2 * kPi;
            while (ang > r0 + 2 * kPi) ang -= 2 * kPi;
            if (ang <= r1) return std::fabs((p - c).length() - radius) - h;
            return std::min((p - e0).length(), (p - e1).length()) - h;
          },
          {c.x - radius - h, c.y - radius - h, c.x + radius + h, c.y + radius + h}};
}

Shape unite(Shape a, Shape b) {
  const Box box{std::min(a.bounds.x0, b.bounds.x0), std::min(a.bounds.y0, b.bounds.y0),
                std::max(a.bounds.x1, b.bounds.x1), std::max(a.bounds.y1, b.bounds.y1)};
  return {[da = std::move(a.distance), db = std::move(b.distance)](Vec2 p) { return std::min(da(p), db(p)); }, box};
}

Shape intersect(Shape a, Shape b) {
  const Box box{std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
                std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)};
  return {[da = std::move(a.distance), db = std::move(b.distance)](Vec2 p) { return std::max(da(p), db(p)); }, box};
}

// Negating b's distance swaps its inside and outside, so this intersects a with everything but b.
// Removing area cannot outgrow a's box.
Shape subtract(Shape a, Shape b) {
  const Box box = a.bounds;
  return {[da = std::move(a.distance), db = std::move(b.distance)](Vec2 p) { return std::max(da(p), -db(p)); }, box};
}

Shape offset(Shape s, float by) {
  // Shrinking keeps the old box, which merely costs some empty pixels.
  const Box box = s.bounds.grown(std::max(0.0f, by));
  return {[d = std::move(s.distance), by](Vec2 p) { return d(p) - by; }, box};
}

Shape stroke(Shape s, float width) {
  const float h = width / 2;
  const Box box = s.bounds.grown(h);
  return {[d = std::move(s.distance), h](Vec2 p) { return std::fabs(d(p)) - h; }, box};
}

}  // namespace shape

Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// 0.5 halves the channels, 1.25 goes a quarter of the way to white, and 2 or more is white. Alpha
// is kept.
Color shade(Color c, float f) {
  if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
  const float t = std::min(1.0f, f - 1);
  return {lerp(c.r, 1, t), lerp(c.g, 1, t), lerp(c.b, 1, t), c.a};
}

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

Paint Paint::solid(Color c) {
  return {[c](Vec2) { return c; }};
}

Paint Paint::linear(Vec2 p0, Color c0, Vec2 p1, Color c1) {
  const Vec2 d = p1 - p0;
  // The floor avoids dividing by zero when both points coincide; c0 then fills everything.
  const float len2 = std::max(1e-6f, dot(d, d));
  return {[=](Vec2 p) { return mix(c0, c1, std::clamp(dot(p - p0, d) / len2, 0.0f, 1.0f)); }};
}

Paint Paint::radial(Vec2 centre, float radius, Color inner, Color outer) {
  return {[=](Vec2 p) { return mix(inner, outer, std::clamp((p - centre).length() / radius, 0.0f, 1.0f)); }};
}

void Painter::fill(const Shape& s, const Paint& paint, float softness) {
  softness = std::max(1.0f, softness);
  // The edge fades out softness / 2 beyond the shape, so this margin leaves room for all of it.
  const Box b = s.bounds.grown(softness + 1);
  const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)));
  const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)));
  const int x1 = std::min(target_.width(), static_cast<int>(std::ceil(b.x1)));
  const int y1 = std::min(target_.height(), static_cast<int>(std::ceil(b.y1)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Vec2 p{x + 0.5f, y + 0.5f};
      const float d = s.distance(p);
      // Half coverage falls on the edge itself. At softness 1 a distance of -0.25 gives 0.75 and
      // 0.5 gives none; at softness 8 the ramp runs from -4 to 4.
      const float coverage = std::clamp(0.5f - d / softness, 0.0f, 1.0f);
      if (coverage <= 0) continue;
      target_.blend(x, y, paint.at(p), coverage);
    }
}

}  // namespace td
