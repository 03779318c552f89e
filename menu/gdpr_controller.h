// GDPR_Controller: the data-protection consent dialog, shown once per installation (whether or not the
// player answers), with the player's answer kept under GDPR_Strings::playerPrefsKey.
#pragma once

#include <string>

#include "platform/engine/engine.h"

namespace td {

class GDPR_Controller : public Component {
 public:
  std::string policyUrl;        // scene data
  Ref<SceneObject> CookiesDialog;

  void Start() override;
  void openPolicy();
  void GDPRAccepted();
  void GDPRDeclined();
};

}  // namespace td
