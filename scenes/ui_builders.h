// Small builders of the menu's user-interface objects, shared by the menu scene's window builders: a child
// placed in its parent, a label, a picture, a button with a caption, a switch with its caption, a modal
// window and a message dialog. Positions and sizes are in the canvas's reference units (origin at the
// parent's centre, y up).
#pragma once

#include <functional>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/widgets.h"

namespace td {

class App;
class SceneObject;

namespace ui {

inline const Color kPanelColor = Color::rgb(0x1d2a4a);
inline const Color kBackdropColor = Color::rgb(0x000000, 0.6f);
inline const Color kHintColor = Color::rgb(0xffc04a);

SceneObject& place(SceneObject& object, Vec2 position, Vec2 size);
SceneObject& child(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size);
Text& label(SceneObject& parent, const std::string& name, const std::string& text, Vec2 position, float fontSize,
            Vec2 size = {600, 60});
Image& picture(SceneObject& object, const std::string& art, Color tint = {});
// A button with a caption (its child "Text") on coloured art and the click sound; `onClick` is its handler.
Button& button(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 position,
               std::function<void()> onClick, Vec2 size, const std::string& art, float fontSize = 36);
// The close cross of a window.
Button& closeButton(SceneObject& parent, Vec2 position, std::function<void()> onClick);
// A switch (the art shows its state) with its caption above it; a tap flips it.
Toggle& toggle(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 position,
               float captionWidth = 190);
// A full-screen root whose backdrop catches the taps meant for what lies below, holding a centred panel
// "Panel". It is made hidden, so that its components wake when it first opens, with every field set.
SceneObject& window(App& app, const std::string& name, Vec2 panelSize, SceneObject** panelOut);
// A hidden dialog with a message and an OK button that closes it.
SceneObject& messageDialog(App& app, const std::string& name, const std::string& message);
// Shows `object` on top of its siblings.
void open(SceneObject& object);

}  // namespace ui
}  // namespace td
