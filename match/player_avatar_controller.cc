/*
 * Updates what one seat's panel displays. Each scene reference is checked before use, so a panel
 * lacking some parts still gets the rest of an update.
 */
#include "match/player_avatar_controller.h"

#include "platform/engine/audio_source.h"
#include "platform/engine/widgets.h"

namespace td {

void PlayerAvatarController::PlayerLeftRoom() {
  if (finished) return;
  if (auto* audio = PlayerLeftRoomAudio.get()) audio->Play();
  Active = false;
  // Emptying the name also hides its plate.
  setName("");
  if (auto* body = MainObject.get()) {
    body->rect().scale.x = 0.8f;
    body->rect().scale.y = 0.8f;
  }
  if (auto* marker = leftRoomObject.get()) marker->SetActive(true);
}

void PlayerAvatarController::setPositionSprite(int index) {
  auto* badge = Position.get();
  if (!badge) return;
  badge->SetActive(true);
  if (auto* image = badge->GetComponent<Image>()) {
    // Places count from 1 but the vector from 0: place 1 takes PositionSprites[0], and with four
    // pictures place 0 or 5 clears the sprite.
    const int i = index - 1;
    image->sprite = i >= 0 && i < static_cast<int>(PositionSprites.size()) ? PositionSprites[i] : nullptr;
  }
}

void PlayerAvatarController::setName(const std::string& name) {
  if (auto* o = Name.get())
    if (auto* t = o->GetComponent<Text>()) t->text = name;
  if (Image* plate = NamePlate.get()) plate->setEnabled(!name.empty());
}

void PlayerAvatarController::setAvatar(const Picture& picture) {
  if (!picture) return;  // a seat with no picture keeps the panel's
  if (auto* o = Avatar.get())
    if (auto* i = o->GetComponent<Image>()) i->sprite = picture;
}

}  // namespace td
