// The user-interface widgets, as components: Text, Image, Button, Toggle and InputField. They hold what the
// renderer draws and what a tap or a key does; game code reads and writes them like any other component.
// A tap (from the window, a test or the script driver) calls Button::Click, which does nothing unless the
// button is interactable and its object active.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/picture.h"

namespace td {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  Text() = default;
  explicit Text(std::string t, float size = 32) : text(std::move(t)), fontSize(size) {}
  std::string text;
  float fontSize = 32;
  Color color{1, 1, 1, 1};
  TextAlign alignment = TextAlign::Center;
  bool bold = false;
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component {
 public:
  Image() = default;
  explicit Image(Picture p, Color c = {}) : sprite(std::move(p)), color(c) {}
  Picture sprite;
  Color color{1, 1, 1, 1};   // tint
  float fillAmount = 1;      // 0..1, for turn timers and progress
  FillMethod fillMethod = FillMethod::Radial360;
  bool filled = false;       // draw only `fillAmount` of the picture
  float cornerRadius = 0;    // reference units; for generated panels and buttons
  bool raycastTarget = true; // blocks taps to what lies below
};

class SceneObject;

// A tap on what `object` holds, as a person's tap on it (with its App current): its Button's or Toggle's
// Click. False when there is no object, it holds neither, or the widget refused (not interactable, hidden).
bool tapObject(SceneObject* object);

class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;
  // A tap: runs the handlers when interactable and active. Returns whether it ran them.
  bool Click();
};

class Toggle : public Component {
 public:
  bool isOn() const { return isOn_; }
  // Changes the state and tells the handlers when it changed.
  void setIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  // A tap flips the state.
  bool Click();
  bool interactable = true;
  Event<bool> onValueChanged;

 private:
  bool isOn_ = true;
};

enum class ContentType { Standard, Email, Password, IntegerNumber };

class InputField : public Component {
 public:
  const std::string& text() const { return text_; }
  // Sets the text as typed by the user: the change handlers run.
  void setText(std::string value);
  void SetTextWithoutNotify(std::string value) { text_ = std::move(value); }
  // The user finished editing (Return or focus lost).
  void EndEdit() { onEndEdit.Invoke(text_); }
  std::string placeholder;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // in characters (UTF-8 code points); 0: no limit
  bool interactable = true;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

 private:
  std::string text_;
};

}  // namespace td
