// Where scene objects are on the reference canvas. An object's local frame has its origin at the centre of
// its rectangle, y up, in reference units; it maps to its parent's frame by translate(anchoredPosition) ∘
// rotate(rotation) ∘ scale(scale.x, scale.y). Root objects sit in the canvas frame (origin at the canvas
// centre, y up, kCanvasWidth x kCanvasHeight).
//
// Draw order, which hit-testing walks backwards: the loaded scene's roots in creation order, then the roots
// that survive scene loads (their dialogs and overlays stay above every scene); within a root depth first,
// an object before its children, children in order (the last child on top). Inactive objects and objects
// waiting to be destroyed are left out with their subtrees.
#pragma once

#include <vector>

#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/render/affine.h"

namespace td {

Affine2 localToParent(const RectTransform& rect);
Affine2 worldTransform(const SceneObject& object);

struct DrawItem {
  SceneObject* object;
  Affine2 world;  // local frame to canvas
};

std::vector<DrawItem> collectDrawList(const SceneManager& scenes);

// Whether the canvas point lies inside the object's rectangle (as transformed).
bool rectContains(const DrawItem& item, Vec2 canvasPoint);

// The canvas point at the centre of the object's rectangle.
Vec2 canvasCentre(const SceneObject& object);

}  // namespace td
