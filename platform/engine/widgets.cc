#include "platform/engine/widgets.h"

#include "platform/engine/scene_object.h"

namespace td {

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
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
  if (characterLimit > 0 && static_cast<int>(value.size()) > characterLimit) value.resize(characterLimit);
  if (value == text_) return;
  text_ = std::move(value);
  onValueChanged.Invoke(text_);
}

}  // namespace td
