#include "menu/start_script_controller.h"

#include "core/static_strings.h"
#include "menu/sound_switch.h"

namespace td {

void StartScriptController::Start() {
  if (fbLoginCoinText) fbLoginCoinText->text = std::to_string(StaticStrings::initCoinsCountSocial);
  if (guestLoginCoinText) guestLoginCoinText->text = std::to_string(StaticStrings::initCoinsCountGuest);
  app().log().info("START SCRIPT");
  // The first screen of a start: a muted device is silent from here on.
  applySoundSwitch(app());
  const bool signedInBefore = app().prefs().HasKey("LoggedType");
  if (splashCanvas) splashCanvas->SetActive(signedInBefore);
  if (LoginCanvas) LoginCanvas->SetActive(!signedInBefore);
}

}  // namespace td
