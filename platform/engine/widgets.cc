/*
 * Turns taps and edits into state changes, storing the new value before the handlers run so that
 * they read it.
 */
#include "platform/engine/widgets.h"

#include "platform/engine/scene_object.h"

namespace td {

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

bool tapObject(SceneObject* object) {
  if (!object) return false;
  // A Button decides alone: if it refuses, a Toggle on the same object is not tried.
  if (auto* b = object->GetComponent<Button>()) return b->Click();
  if (auto* t = object->GetComponent<Toggle>()) return t->Click();
  return false;
}

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  onValueChanged.Invoke(on);
}

bool Toggle::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  setIsOn(!isOn_);
  return true;
}

void InputField::setText(std::string value) {
  if (characterLimit > 0) {
    // The limit counts characters, not bytes: cut before the first byte of character number `limit`.
    int chars = 0;
    for (size_t i = 0; i < value.size(); ++i) {
      if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;  // continuation byte
      // With limit 3, "aébc" is cut at byte 4, where the fourth character starts, leaving "aéb".
      if (chars++ == characterLimit) {
        value.resize(i);
        break;
      }
    }
  }
  if (value == text_) return;
  text_ = std::move(value);
  onValueChanged.Invoke(text_);
}

}  // namespace td
