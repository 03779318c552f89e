/*
 * Copies the player's avatar and name from GameManager into the screen's widgets and resets the
 * avatar display; a reference that is empty is skipped.
 */
#include "online/set_my_data.h"

#include "core/game_manager.h"
#include "online/control_avatars.h"

namespace td {

void SetMyData::MatchPlayer() {
  GameManager& gm = GameManager::Instance();
  // With no avatar published, the sprite already shown stays.
  if (gm.avatarMy && avatar) avatar->sprite = gm.avatarMy;
  if (playerName) playerName->text = gm.nameMy;
  if (controlAvatars)
    if (auto* screen = controlAvatars->GetComponent<ControlAvatars>()) screen->reset();
}

void SetMyData::setBackButton(bool active) {
  if (backButton) backButton->SetActive(active);
}

SetMyData* SetMyData::published() {
  SceneObject* o = GameManager::Instance().matchPlayerObject.get();
  return o ? o->GetComponent<SetMyData>() : nullptr;
}

}  // namespace td
