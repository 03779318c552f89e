/*
 * Finds the target of a tap by walking the draw list backwards, topmost object first. Each object
 * must first be able to catch a tap and contain the point; only then is its nearest enclosing
 * widget looked up. The first interactable widget or blocking picture ends the walk, and the
 * result is only reported here, with no click performed.
 */
#include "platform/render/hit_test.h"

#include "platform/render/scene_layout.h"

namespace td {

namespace {
template <class T>
T* enabledComponent(const SceneObject& o) {
  // A disabled component counts as absent, so a disabled button neither catches taps nor hides a
  // widget on a parent.
  T* c = o.GetComponent<T>();
  return c && c->enabled() ? c : nullptr;
}

struct Widget {
  SceneObject* object = nullptr;
  Button* button = nullptr;
  Toggle* toggle = nullptr;
  InputField* field = nullptr;
  bool interactable() const {
    if (button) return button->interactable;
    if (toggle) return toggle->interactable;
    return field && field->interactable;
  }
};

Widget widgetOn(SceneObject& o) {
  Widget w{&o, enabledComponent<Button>(o), enabledComponent<Toggle>(o), enabledComponent<InputField>(o)};
  // A null object marks "no widget here"; nearestWidget() and hitTest() test only that.
  if (!w.button && !w.toggle && !w.field) w.object = nullptr;
  return w;
}

Widget nearestWidget(SceneObject& o) {
  for (SceneObject* p = &o; p; p = p->parent())
    if (Widget w = widgetOn(*p); w.object) return w;
  return {};
}
}  // namespace

HitResult hitTest(const SceneManager& scenes, Vec2 point) {
  const std::vector<DrawItem> items = collectDrawList(scenes);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    SceneObject& o = *it->object;
    const Widget own = widgetOn(o);
    const Image* image = enabledComponent<Image>(o);
    const bool catches = own.object || (image && image->raycastTarget);
    // A label without a raycast image is skipped even inside a button; the button's own rectangle
    // then takes the tap.
    if (!catches || !rectContains(*it, point)) continue;
    // Only the caught object's rectangle was tested, so an icon sticking out of its button still
    // taps that button.
    const Widget w = own.object ? own : nearestWidget(o);
    if (w.object) {
      if (!w.interactable()) continue;
      HitResult r;
      r.object = w.object;
      // One widget per tap: a button before a toggle before an input field on the same object.
      if (w.button) r.button = w.button;
      else if (w.toggle) r.toggle = w.toggle;
      else r.inputField = w.field;
      return r;
    }
    HitResult r;
    r.object = &o;
    r.blocked = true;
    return r;
  }
  return {};
}

}  // namespace td
