/*
 * Keeps two preference keys: one marks the dialog as already shown at the first start, the other
 * holds the answer, 1 for accepted and 0 for declined.
 */
#include "menu/gdpr_controller.h"

#include "core/gdpr_strings.h"

namespace td {

namespace {
const std::string kShownKey = "GPDR_DIALOG";
}

void GDPR_Controller::Start() {
  Prefs& prefs = app().prefs();
  if (prefs.GetInt(kShownKey, 0) != 0) return;
  if (CookiesDialog) CookiesDialog->SetActive(true);
  prefs.SetInt(kShownKey, 1);
}

void GDPR_Controller::openPolicy() { app().platform().openUrl(policyUrl); }
void GDPR_Controller::GDPRAccepted() { app().prefs().SetInt(GDPR_Strings::playerPrefsKey, 1); }
void GDPR_Controller::GDPRDeclined() { app().prefs().SetInt(GDPR_Strings::playerPrefsKey, 0); }

}  // namespace td
