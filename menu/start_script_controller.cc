#include "menu/start_script_controller.h"

#include "core/static_strings.h"

namespace td {

void StartScriptController::Start() {
  if (fbLoginCoinText) fbLoginCoinText->text = std::to_string(StaticStrings::initCoinsCountSocial);
  if (guestLoginCoinText) guestLoginCoinText->text = std::to_string(StaticStrings::initCoinsCountGuest);
  app().log().info("START SCRIPT");
  const bool signedInBefore = app().prefs().HasKey("LoggedType");
  if (splashCanvas) splashCanvas->SetActive(signedInBefore);
  if (LoginCanvas) LoginCanvas->SetActive(!signedInBefore);
}

}  // namespace td
