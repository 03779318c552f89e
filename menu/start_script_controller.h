// StartScriptController: the start screen's first decision. A player who signed in before ("LoggedType" in
// Prefs) sees the loading screen while the sign-in front signs them in again; anybody else sees the sign-in
// choices. It also writes the starting coins of each sign-in way on its button.
#pragma once

#include "platform/engine/engine.h"

namespace td {

class StartScriptController : public Component {
 public:
  Ref<SceneObject> splashCanvas, LoginCanvas, menuCanvas;
  Ref<Text> fbLoginCoinText, guestLoginCoinText;

  void Start() override;
  void HideAllElements() {
    if (menuCanvas) menuCanvas->SetActive(true);
  }
};

}  // namespace td
