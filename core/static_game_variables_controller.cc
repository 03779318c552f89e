/*
 * Finds the shared picture table by its object's name and turns an avatar index, as number or
 * text, into a picture. Unusable text becomes index 0 and then passes through avatarAt, which does
 * the range check for both forms.
 */
#include "core/static_game_variables_controller.h"

#include <charconv>

#include "platform/engine/app.h"
#include "platform/engine/scene_object.h"

namespace td {

StaticGameVariablesController* StaticGameVariablesController::Find() {
  SceneObject* object = App::current().scenes().FindIncludingInactive(kObjectName);
  return object ? object->GetComponent<StaticGameVariablesController>() : nullptr;
}

Picture StaticGameVariablesController::avatarAt(int index) const {
  // Comes first because the fallback to index 0 needs at least one picture.
  if (avatars.empty()) return nullptr;
  if (index < 0 || index >= static_cast<int>(avatars.size())) index = 0;
  return avatars[static_cast<size_t>(index)];
}

Picture StaticGameVariablesController::avatarFor(const std::string& avatarIndex) const {
  int index = 0;
  const char* end = avatarIndex.data() + avatarIndex.size();
  auto [ptr, ec] = std::from_chars(avatarIndex.data(), end, index);
  // Needed for text such as "7x", where from_chars has already stored 7.
  if (ec != std::errc() || ptr != end) index = 0;
  return avatarAt(index);
}

void StaticGameVariablesController::Start() { app().scenes().DontDestroyOnLoad(gameObject()); }

void StaticGameVariablesController::destroy() {
  // Skips a second request when the object is already due for destruction.
  if (!gameObject().destroyRequested()) SceneObject::Destroy(&gameObject());
}

}  // namespace td
