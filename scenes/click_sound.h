// A menu button's click: an AudioSource with the "click" clip on the button's object, played by the button's
// first handler, so that every tap of a menu button is heard (at the master volume: muted with the sound
// switch of the settings).
#pragma once

#include "platform/engine/audio_source.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"
#include "platform/render/sound_names.h"

namespace td {

inline void withClickSound(Button& button) {
  Ref<AudioSource> click(&button.gameObject().AddComponent<AudioSource>(sound::kClick));
  button.onClick.AddListener([click] {
    if (click) click->Play();
  });
}

}  // namespace td
