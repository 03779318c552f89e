/*
 * Assembles the menu's widgets from scene objects and components. Nearly everything passes through
 * child() and place(), which name, position and size an object; label(), picture() and the button
 * builders then add components to it. The builders return references to what they made, so callers
 * can go on adjusting it, while the scene keeps the objects.
 */
#include "scenes/ui_builders.h"

#include "platform/engine/app.h"
#include "platform/engine/picture.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "scenes/click_sound.h"

namespace td::ui {

SceneObject& place(SceneObject& object, Vec2 position, Vec2 size) {
  object.rect().anchoredPosition = position;
  object.rect().size = size;
  return object;
}

SceneObject& child(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size) {
  return place(parent.AddChild(name), position, size);
}

Text& label(SceneObject& parent, const std::string& name, const std::string& text, Vec2 position, float fontSize,
            Vec2 size) {
  return child(parent, name, position, size).AddComponent<Text>(text, fontSize);
}

// Adds a new Image at each call without looking for an earlier one; to change an object's art or
// tint later, use the Image returned here.
Image& picture(SceneObject& object, const std::string& art, Color tint) {
  return object.AddComponent<Image>(namedPicture(art), tint);
}

Button& button(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 position,
               std::function<void()> onClick, Vec2 size, const std::string& art, float fontSize) {
  SceneObject& object = child(parent, name, position, size);
  picture(object, art).cornerRadius = 24;
  Button& b = object.AddComponent<Button>();
  withClickSound(b);
  // The caption is the child from which the shop's itemFrame takes its Text by position, so keep
  // it the first child.
  label(object, "Text", caption, {0, 0}, fontSize, size);
  // A null handler means that the caller adds one later; an empty std::function must not be
  // registered, since calling it throws.
  if (onClick) b.onClick.AddListener(std::move(onClick));
  return b;
}

// Unlike button(), this registers onClick untested, so callers must pass a real handler.
Button& closeButton(SceneObject& parent, Vec2 position, std::function<void()> onClick) {
  SceneObject& object = child(parent, "CloseButton", position, {72, 72});
  picture(object, "close");
  Button& b = object.AddComponent<Button>();
  withClickSound(b);
  b.onClick.AddListener(std::move(onClick));
  return b;
}

Toggle& toggle(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 position,
               float captionWidth) {
  SceneObject& object = child(parent, name, position, {96, 52});
  picture(object, "toggle");
  Toggle& t = object.AddComponent<Toggle>();
  label(object, "Text", caption, {0, 50}, 28, {captionWidth, 40});
  return t;
}

SceneObject& window(App& app, const std::string& name, Vec2 panelSize, SceneObject** panelOut) {
  SceneObject& root = place(app.scenes().CreateRoot(name), {0, 0}, kCanvasSize);
  // Switched off before the first component is added, so nothing wakes while the window is still
  // being put together.
  root.SetActive(false);
  picture(root, "panel", kBackdropColor);
  SceneObject& panel = child(root, "Panel", {0, 0}, panelSize);
  picture(panel, "panel", kPanelColor).cornerRadius = 32;
  *panelOut = &panel;
  return root;
}

SceneObject& messageDialog(App& app, const std::string& name, const std::string& message) {
  // The root is just the size of the dialog and has no full-screen backdrop, unlike window().
  SceneObject& root = place(app.scenes().CreateRoot(name), {0, 0}, {620, 380});
  picture(root, "panel", kPanelColor).cornerRadius = 32;
  label(root, "Message", message, {0, 60}, 34, {560, 160});
  SceneObject* self = &root;
  button(root, "OkButton", "OK", {0, -110}, [self] { self->SetActive(false); }, {300, 96}, "button_green");
  root.SetActive(false);
  return root;
}

void open(SceneObject& object) {
  object.SetActive(true);
  object.SetAsLastSibling();
}

}  // namespace td::ui
