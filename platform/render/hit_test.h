// Hit-testing: which widget a tap at a canvas point reaches. The walk goes from the topmost drawn object
// down (scene_layout.h's order backwards) over the objects whose rectangle holds the point:
//   - an object that carries a Button, Toggle or InputField, or lies inside one (its label, its icon), belongs
//     to the nearest such widget at or above it; when that widget is enabled and interactable the tap is its;
//     a widget that is not interactable lets the tap pass to what lies below;
//   - any other object with an enabled Image whose raycastTarget is set stops the tap (a panel over buttons);
//   - everything else (texts, empty containers) is passed through.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/widgets.h"

namespace td {

struct HitResult {
  SceneObject* object = nullptr;   // the widget's object, or the object that stopped the tap
  Button* button = nullptr;
  Toggle* toggle = nullptr;
  InputField* inputField = nullptr;
  bool blocked = false;            // stopped by a picture, no widget reached
  bool hitWidget() const { return button || toggle || inputField; }
};

HitResult hitTest(const SceneManager& scenes, Vec2 canvasPoint);

}  // namespace td
