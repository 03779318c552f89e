// ClearPlayerPrefs: a button's action that deletes every key of Prefs and the stored credentials, so the
// device starts as a fresh installation (a new guest identity at the next guest sign-in, no automatic e-mail
// sign-in with a password left behind, the sounds on again).
#pragma once

#include "platform/engine/credential_store.h"
#include "menu/sound_switch.h"
#include "platform/engine/engine.h"

namespace td {

class ClearPlayerPrefs : public Component {
 public:
  void clear() {
    app().prefs().DeleteAll();
    CredentialStore::of(app()).clear();
    // A fresh installation has its sounds on.
    applySoundSwitch(app());
  }
};

}  // namespace td
