/*
 * Turns taps, typed text and keys into calls on widgets or on the App's input. The remembered
 * field is shared state: focus() changes it, and the typing and key paths read it through
 * focused(), which hides a field that is inactive or not interactable. Widget callbacks can move
 * the focus in the middle of a call, so the order of the steps matters.
 */
#include "platform/render/input_router.h"

#include "platform/engine/scene_object.h"
#include "platform/render/utf8.h"

namespace td {

bool acceptsCodepoint(ContentType type, uint32_t cp, std::string_view current) {
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return false;  // control characters
  switch (type) {
    // A minus counts only as the first character: typing "-12" is kept whole, while "1-2" ends as
    // "12".
    case ContentType::IntegerNumber: return (cp >= '0' && cp <= '9') || (cp == '-' && current.empty());
    case ContentType::Email: return cp != ' ';
    default: return true;
  }
}

InputField* InputRouter::focused() const {
  InputField* f = focused_.get();
  return f && f->isActiveAndEnabled() && f->interactable ? f : nullptr;
}

void InputRouter::focus(InputField* field) {
  InputField* previous = focused_.get();
  if (previous == field) return;
  // The new focus is stored before EndEdit, so a handler that asks for the focus sees the new
  // state and one that moves it is not overwritten.
  focused_ = Ref<InputField>(field);
  if (previous && previous->isActiveAndEnabled()) previous->EndEdit();
}

HitResult InputRouter::tap(Vec2 canvasPoint) {
  const HitResult hit = hitTest(app_.scenes(), canvasPoint);
  activate(hit);
  return hit;
}

void InputRouter::activate(const HitResult& hit) {
  App::Scope scope(app_);
  if (hit.inputField) {
    focus(hit.inputField);
    return;
  }
  // Editing ends before the click, so a click handler finds the field's EndEdit already done. A
  // blocked or empty hit also lands here.
  focus(nullptr);
  if (hit.button) hit.button->Click();
  else if (hit.toggle) hit.toggle->Click();
}

void InputRouter::typeText(std::string_view text) {
  InputField* field = focused();
  if (!field) return;
  App::Scope scope(app_);
  for (uint32_t cp : utf8::decode(text)) {
    // The current text is read again for each character, since the previous one or a handler may
    // have changed it; a refused character is skipped and the rest go on.
    if (!acceptsCodepoint(field->contentType, cp, field->text())) continue;
    std::string next = field->text() + utf8::encode(cp);
    // The limit is kept whole-character: a character that would not fit is not typed at all.
    if (field->characterLimit > 0 && static_cast<int>(next.size()) > field->characterLimit) continue;
    field->setText(std::move(next));
    if (focused() != field) return;  // a change handler moved the focus
  }
}

void InputRouter::pressKey(Key key) {
  App::Scope scope(app_);
  InputField* field = focused();
  if (field && key == Key::Backspace) {
    field->setText(utf8::dropLast(field->text()));
    return;
  }
  // Return ends the editing and still travels on to the App's input, whereas Escape is used up
  // here.
  if (field && (key == Key::Return || key == Key::Escape)) {
    focus(nullptr);
    if (key == Key::Escape) return;
  }
  app_.input().pressKey(key);
}

}  // namespace td
