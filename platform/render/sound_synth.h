// Sound synthesis: the game's clips made in code as short tones, mono 16-bit at a given sample rate. Each
// clip is a sequence of notes (sine, square-ish or noise, with a pitch glide and an attack/release
// envelope). Pure: the same name and rate give the same samples.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace td::sound {

// Whether `name` is one of sound_names.h.
bool isKnownClip(std::string_view name);
// The samples of `name` (unknown names: the neutral blip).
std::vector<int16_t> synthesize(std::string_view name, int sampleRate);

}  // namespace td::sound
