// Vector shapes for the generated art, painted anti-aliased onto a Raster. A Shape is a signed distance in
// pixels (negative inside) with a bounding box; shapes combine (unite, intersect, subtract, offset, stroke)
// and a Painter fills them with a Paint (a solid colour or a gradient). Coverage of a pixel is the part of it
// inside the shape's edge, which is what keeps art crisp at every size it is generated at.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/raster.h"

namespace td {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Box grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

struct Shape {
  std::function<float(Vec2)> distance;
  Box bounds;
};

namespace shape {
Shape circle(Vec2 centre, float radius);
Shape ellipse(Vec2 centre, float rx, float ry);
// Axis-aligned box from (x0, y0) to (x1, y1) with rounded corners of `radius`.
Shape roundedBox(float x0, float y0, float x1, float y1, float radius);
// A closed polygon (either winding).
Shape polygon(std::vector<Vec2> points);
// A star of `points` tips, the first pointing at `rotationDeg` (0 = straight up, clockwise on the picture).
Shape star(Vec2 centre, float outer, float inner, int points, float rotationDeg = 0);
// A thick segment with round ends.
Shape segment(Vec2 a, Vec2 b, float width);
// A thick circular arc with round ends, from angle a0 to a1 in degrees (0 = right, 90 = down on the picture).
Shape arc(Vec2 centre, float radius, float a0, float a1, float width);
Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
// Grown (positive) or shrunk (negative) by `by` pixels.
Shape offset(Shape s, float by);
// The band of `width` pixels centred on the edge.
Shape stroke(Shape s, float width);
}  // namespace shape

struct Paint {
  std::function<Color(Vec2)> at;
  static Paint solid(Color c);
  // From c0 at p0 to c1 at p1, constant across.
  static Paint linear(Vec2 p0, Color c0, Vec2 p1, Color c1);
  static Paint radial(Vec2 centre, float radius, Color inner, Color outer);
};

Color mix(Color a, Color b, float t);
Color shade(Color c, float factor);   // factor < 1 darkens, > 1 lightens towards white
Color withAlpha(Color c, float a);

class Painter {
 public:
  explicit Painter(Raster& target) : target_(target) {}
  // `softness` > 1 widens the edge into a blur of that many pixels (shadows, glows).
  void fill(const Shape& s, const Paint& paint, float softness = 1);
  void fill(const Shape& s, Color c, float softness = 1) { fill(s, Paint::solid(c), softness); }

 private:
  Raster& target_;
};

}  // namespace td
