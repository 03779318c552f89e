// The game's automatic player for the script driver's `autoplay on|off`: while on, every match scene that
// loads gets an AutoPlayer on its board object, which taps the local die and a marked pawn as a person would
// (never letting the timer run out). Installed by the game's main; end-to-end tests and the headless demo use it.
#pragma once

#include <cstdint>

namespace td {

class App;

void installAutoplay(App& app, uint64_t seed);

}  // namespace td
