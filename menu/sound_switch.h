// The sound switch of the settings: one integer key in Prefs (0 or absent: sounds on, 1: off) and the master
// volume it gives the device's sound output. Applied where the game first starts (the sign-in screen), again
// on each entry into the menu, and at once when the switch or the clear button changes the key, so that a
// muted device plays nothing from its first screen on, in the menu and in matches alike.
#pragma once

namespace td {

class App;
class Prefs;

bool soundsOn(const Prefs& prefs);
// Sets the master volume from the stored switch: 1 when on, 0 when off.
void applySoundSwitch(App& app);

}  // namespace td
