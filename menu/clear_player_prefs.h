// ClearPlayerPrefs: a button's action that deletes every key of Prefs (the device starts as a fresh
// installation: a new guest identity at the next guest sign-in).
#pragma once

#include "platform/engine/engine.h"

namespace td {

class ClearPlayerPrefs : public Component {
 public:
  void clear() { app().prefs().DeleteAll(); }
};

}  // namespace td
