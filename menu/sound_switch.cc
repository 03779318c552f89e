/*
 * Maps the stored sound key to a master volume; any value but 1 counts as on.
 */
#include "menu/sound_switch.h"

#include "core/static_strings.h"
#include "platform/engine/app.h"

namespace td {

bool soundsOn(const Prefs& prefs) { return prefs.GetInt(StaticStrings::SoundsKey, 0) != 1; }

void applySoundSwitch(App& app) { app.platform().setMasterVolume(soundsOn(app.prefs()) ? 1.0f : 0.0f); }

}  // namespace td
