// SoundBank: plays the generated clips through SDL_mixer. open() starts the audio output; when it cannot
// (no sound card, dummy driver missing) the bank stays silent and the game goes on. Clips are synthesized
// on first use at the output's rate and kept. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/log.h"

struct Mix_Chunk;

namespace td {

class SoundBank {
 public:
  SoundBank() = default;
  ~SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  // Needs SDL's audio subsystem started; logs one line either way.
  bool open(Log& log);
  bool isOpen() const { return open_; }
  // `volume` 0..1 (the clip's volume times the master volume).
  void play(const std::string& clip, float volume, Log& log);
  // Halts every channel playing `clip`.
  void stop(const std::string& clip);
  int playedCount() const { return played_; }

 private:
  struct Loaded {
    std::vector<uint8_t> bytes;  // owned by us: Mix_QuickLoad_RAW does not copy
    Mix_Chunk* chunk = nullptr;
  };
  bool open_ = false;
  int rate_ = 0, channels_ = 0;
  int played_ = 0;
  std::map<std::string, Loaded> clips_;
  std::set<std::string> warned_;
};

}  // namespace td
