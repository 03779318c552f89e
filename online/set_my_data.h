// SetMyData: prepares the matchmaking screen each time a public search, a private room or a join by code
// begins — the player's own avatar, then ControlAvatars::reset — and shows or hides the screen's back
// button. It sits on the object published as GameManager::matchPlayerObject.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

class SetMyData : public Component {
 public:
  Ref<Image> avatar;                // the player's own avatar on the screen
  Ref<Text> playerName;             // and name
  Ref<SceneObject> controlAvatars;  // the object holding ControlAvatars
  Ref<SceneObject> backButton;

  void MatchPlayer();
  void setBackButton(bool active);

  // SetMyData on GameManager::matchPlayerObject of the current App, or null.
  static SetMyData* published();
};

}  // namespace td
