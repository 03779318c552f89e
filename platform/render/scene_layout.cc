/*
 * Chains each object's transform with those of its parents to place it on the canvas.
 * collectDrawList carries the product down the tree, while worldTransform climbs from one object
 * to its root; both reach the same matrix. Draw items hold raw object pointers, so a list is good
 * only while its objects live.
 */
#include "platform/render/scene_layout.h"

#include <cmath>

namespace td {

Affine2 localToParent(const RectTransform& rect) {
  return Affine2::translate(rect.anchoredPosition) * Affine2::rotate(rect.rotation) *
         Affine2::scale(rect.scale.x, rect.scale.y);
}

Affine2 worldTransform(const SceneObject& object) {
  Affine2 m = localToParent(object.rect());
  // Parents go on the left, so the object's own transform acts on a point first.
  for (const SceneObject* p = object.parent(); p; p = p->parent()) m = localToParent(p->rect()) * m;
  return m;
}

namespace {
void collect(SceneObject& object, const Affine2& parent, std::vector<DrawItem>& out) {
  if (!object.activeSelf() || object.destroyRequested()) return;
  const Affine2 world = parent * localToParent(object.rect());
  out.push_back({&object, world});
  for (auto& child : object.children()) collect(*child, world, out);
}
}  // namespace

std::vector<DrawItem> collectDrawList(const SceneManager& scenes) {
  std::vector<DrawItem> out;
  for (bool persistent : {false, true})
    for (auto& root : scenes.roots())
      if (root->persistent() == persistent) collect(*root, Affine2{}, out);
  return out;
}

bool rectContains(const DrawItem& item, Vec2 p) {
  const auto inv = item.world.inverse();
  // Without an inverse the point has no local position, so nothing is hit.
  if (!inv) return false;
  const Vec2 local = inv->apply(p);
  const Vec2 half = item.object->rect().size * 0.5f;
  return std::fabs(local.x) <= std::fabs(half.x) && std::fabs(local.y) <= std::fabs(half.y);
}

Vec2 canvasCentre(const SceneObject& object) { return worldTransform(object).apply({0, 0}); }

}  // namespace td
