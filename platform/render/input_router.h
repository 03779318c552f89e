// InputRouter: what a person's pointer and keyboard do to one App — the same path for the window's mouse,
// the script driver and tests. A tap at a canvas point goes through hitTest: it clicks a Button, flips a
// Toggle or focuses an InputField; a tap anywhere else ends the editing of the focused field (EndEdit).
// Typed text goes into the focused field as the user would type it (one change per character, filtered by
// the field's content type and limit). Return ends editing; Escape (the phone's back key) first closes the
// editing of a focused field, otherwise reaches the App's Input like the other keys.
#pragma once

#include <string_view>

#include "platform/engine/app.h"
#include "platform/engine/input.h"
#include "platform/engine/ref.h"
#include "platform/render/hit_test.h"

namespace td {

class InputRouter {
 public:
  explicit InputRouter(App& app) : app_(app) {}

  HitResult tap(Vec2 canvasPoint);
  // Clicks what hitTest found (used when the press and the release of a pointer met the same widget).
  void activate(const HitResult& hit);

  InputField* focused() const;
  // Focuses `field` (null: none); the field that had the focus ends its editing.
  void focus(InputField* field);

  void typeText(std::string_view utf8);
  void pressKey(Key key);

 private:
  App& app_;
  Ref<InputField> focused_;
};

// Whether `cp` may be typed into a field of this content type.
bool acceptsCodepoint(ContentType type, uint32_t cp, std::string_view current);

}  // namespace td
