/*
 * Turns a clip name and a sample rate into mono 16-bit samples by computing them. The name first
 * goes through the aliases, then is looked up in a fixed table of note lists; a name that is not
 * found gets a short blip. The notes are added into one float buffer, which is clamped and scaled
 * to integers at the end. Between calls nothing is kept but the constant tables, so a result
 * depends on the name and rate alone.
 */
#include "platform/render/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/sound_names.h"

namespace td::sound {

namespace {
enum class Wave { Sine, Square, Triangle, Noise };

// Notes may overlap, since their samples are added together. A Noise note ignores both
// frequencies, so the table gives them as 0.
struct Note {
  float start;     // seconds from the clip's start
  float length;    // seconds
  float freq;      // Hz at the start
  float freqEnd;   // Hz at the end (glide)
  Wave wave;
  float gain;      // 0..1
};

struct Clip {
  std::string_view name;
  std::vector<Note> notes;
};

// Built on the first call and kept until the program ends, so findClip can hand out pointers into
// it.
const std::vector<Clip>& clips() {
  static const std::vector<Clip> all = {
      {kDice, {{0, 0.05f, 0, 0, Wave::Noise, 0.5f}, {0.07f, 0.05f, 0, 0, Wave::Noise, 0.45f},
               {0.15f, 0.05f, 0, 0, Wave::Noise, 0.4f}, {0.24f, 0.06f, 0, 0, Wave::Noise, 0.35f}}},
      {kStep, {{0, 0.07f, 660, 880, Wave::Triangle, 0.5f}}},
      {"pawn_step_2", {{0, 0.07f, 740, 990, Wave::Triangle, 0.5f}}},  // alternates with step
      {"opponent_turn", {{0, 0.1f, 587, 587, Wave::Sine, 0.3f}}},
      {kKill, {{0, 0.35f, 520, 130, Wave::Square, 0.35f}}},
      {kHome, {{0, 0.1f, 784, 784, Wave::Sine, 0.5f}, {0.1f, 0.1f, 988, 988, Wave::Sine, 0.5f},
               {0.2f, 0.2f, 1319, 1319, Wave::Sine, 0.5f}}},
      {kTurn, {{0, 0.09f, 880, 880, Wave::Sine, 0.45f}, {0.11f, 0.14f, 1175, 1175, Wave::Sine, 0.45f}}},
      {kWarning, {{0, 0.12f, 1000, 1000, Wave::Square, 0.25f}, {0.25f, 0.12f, 1000, 1000, Wave::Square, 0.25f},
                  {0.5f, 0.12f, 1000, 1000, Wave::Square, 0.25f}}},
      {kClick, {{0, 0.03f, 1500, 900, Wave::Triangle, 0.45f}}},
      {kWin, {{0, 0.12f, 523, 523, Wave::Triangle, 0.5f}, {0.12f, 0.12f, 659, 659, Wave::Triangle, 0.5f},
              {0.24f, 0.12f, 784, 784, Wave::Triangle, 0.5f}, {0.36f, 0.4f, 1047, 1047, Wave::Triangle, 0.5f}}},
      {kLose, {{0, 0.2f, 392, 392, Wave::Triangle, 0.45f}, {0.2f, 0.2f, 330, 330, Wave::Triangle, 0.45f},
               {0.4f, 0.45f, 262, 240, Wave::Triangle, 0.45f}}},
      {kJoin, {{0, 0.1f, 660, 990, Wave::Sine, 0.45f}}},
      {kLeft, {{0, 0.16f, 660, 330, Wave::Sine, 0.45f}}},
      {kCoins, {{0, 0.06f, 1568, 1568, Wave::Sine, 0.4f}, {0.06f, 0.06f, 2093, 2093, Wave::Sine, 0.4f},
                {0.14f, 0.06f, 1568, 1568, Wave::Sine, 0.35f}, {0.2f, 0.12f, 2093, 2093, Wave::Sine, 0.35f}}},
      {kMessage, {{0, 0.06f, 1200, 1200, Wave::Sine, 0.4f}, {0.07f, 0.08f, 1600, 1600, Wave::Sine, 0.4f}}},
      {kSpin, {{0, 0.02f, 2000, 1500, Wave::Square, 0.3f}}},
      {kError, {{0, 0.25f, 180, 160, Wave::Square, 0.35f}}},
  };
  return all;
}

// The clip names the scene builders use, mapped to ours.
std::string_view canonical(std::string_view name) {
  // pawn_step_2 and opponent_turn are left out because they have table entries of their own; an
  // alias here would hide such an entry.
  static constexpr std::pair<std::string_view, std::string_view> aliases[] = {
      {"dice_roll", kDice},        {"my_turn", kTurn},       {"player_join", kJoin}, {"player_left", kLeft},
      {"timer_warning", kWarning}, {"pawn_killed", kKill},   {"pawn_home", kHome},   {"pawn_step_1", kStep}};
  for (auto [alias, real] : aliases)
    if (name == alias) return real;
  return name;
}

const Clip* findClip(std::string_view name) {
  name = canonical(name);
  for (const Clip& c : clips())
    if (c.name == name) return &c;
  return nullptr;
}
}  // namespace

bool isKnownClip(std::string_view name) { return findClip(name) != nullptr; }

std::vector<int16_t> synthesize(std::string_view name, int rate) {
  static const Clip blip{"", {{0, 0.08f, 700, 700, Wave::Sine, 0.4f}}};
  const Clip& clip = findClip(name) ? *findClip(name) : blip;
  float end = 0;
  // The clip ends with its latest note, whatever the order of the list. kError at 44100 Hz: 0.25 *
  // 44100 = 11025 samples, plus one spare.
  for (const Note& n : clip.notes) end = std::max(end, n.start + n.length);
  std::vector<float> mix(static_cast<size_t>(std::ceil(end * rate)) + 1, 0.0f);
  uint32_t noise = 0x12345678u;  // fixed seed: the same clip every time
  for (const Note& n : clip.notes) {
    const size_t first = static_cast<size_t>(n.start * rate);
    const size_t count = static_cast<size_t>(n.length * rate);
    // Ramp lengths in samples, capped by the note's length so that both fit: a 0.02 s note gets
    // 0.005 s of attack and 0.01 s of release.
    const float attack = std::min(0.008f, n.length / 4) * rate, release = std::min(0.05f, n.length / 2) * rate;
    double phase = 0;
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
      const float t = static_cast<float>(i) / std::max<size_t>(1, count);
      const float f = n.freq + (n.freqEnd - n.freq) * t;
      // Phase counts cycles and is summed step by step, so a glide bends the pitch without a jump
      // in the wave.
      phase += f / rate;
      const float frac = static_cast<float>(phase - std::floor(phase));
      float v = 0;
      switch (n.wave) {
        case Wave::Sine: v = std::sin(static_cast<float>(phase) * 6.2831853f); break;
        case Wave::Square: v = frac < 0.5f ? 0.6f : -0.6f; break;
        // Falls from 1 at frac 0 through 0 at 0.25 to -1 at 0.5, then climbs back.
        case Wave::Triangle: v = 4 * std::fabs(frac - 0.5f) - 1; break;
        case Wave::Noise:
          // Unsigned arithmetic wraps by definition. The state carries on from note to note, so
          // the four dice hits differ within one clip.
          noise = noise * 1664525u + 1013904223u;
          v = (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f) * (1 - t);
          break;
      }
      float env = 1;
      if (i < attack) env = i / attack;
      // The loop keeps i below count, so the subtraction cannot wrap. Taking the smaller ramp
      // keeps attack and release from fighting.
      if (count - i < release) env = std::min(env, (count - i) / release);
      mix[first + i] += v * env * n.gain;
    }
  }
  std::vector<int16_t> out(mix.size());
  // Overlapping notes can add up beyond 1, and the clamp keeps the conversion in range: 0.5
  // becomes 16000, 1.7 becomes 32000.
  for (size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(mix[i], -1.0f, 1.0f) * 32000);
  return out;
}

}  // namespace td::sound
