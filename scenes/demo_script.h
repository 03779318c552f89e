// The scripted demo match that `tumbledash` plays headless on a machine without a display: sign in as a
// guest, open a two-player Classic table at the smallest stake, play the match automatically to the result
// window, with a screenshot of each scene on the way. The end-to-end test runs the same script.
//
// The script follows what the data folder makes the game do by itself, so that it plays on any folder,
// fresh or used: a folder that signs in by itself (a guest or an e-mail account was signed in before) is
// not asked to sign in again, and the cookies notice is closed only where it is shown (once per installation).
#pragma once

#include <string>

namespace td {

class Prefs;

std::string demoScript(const Prefs& prefs);

}  // namespace td
