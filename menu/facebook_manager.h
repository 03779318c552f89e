// FacebookManager: the social sign-in front of the game. This is the part the menus need now — the quick
// match (startRandomGame) and its registration in GameManager; the rest of the class (social and e-mail
// sign-in, the sign-in dialogs, the profile picture) comes with the social sign-in issue.
#pragma once

#include "platform/engine/component.h"

namespace td {

class FacebookManager : public Component {
 public:
  static constexpr const char* kObjectName = "FacebookManager";

  // Registers as GameManager::facebookManager.
  void Awake() override;
  void Start() override;

  // Quick match: resets and shows the matchmaking screen with its back button, then starts the public
  // search for the table chosen in GameManager.
  void startRandomGame();
};

// The quick match, through the current App's FacebookManager when there is one, else straight through the
// session's matchmaker (a device whose start screen made no sign-in front).
void startRandomGame();

}  // namespace td
