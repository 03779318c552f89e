// AudioSource: plays a named sound clip through the platform's sound output at `volume` times the master
// volume. Clips are generated tones known to the renderer by name ("dice", "step", "kill", ...).
#pragma once

#include <string>

#include "platform/engine/component.h"

namespace td {

class AudioSource : public Component {
 public:
  AudioSource() = default;
  explicit AudioSource(std::string c) : clip(std::move(c)) {}
  std::string clip;
  float volume = 1;
  bool mute = false;
  void Play();
  void PlayOneShot(const std::string& other);
  // Silences this source's clip.
  void Stop();
  int playCount() const { return plays_; }

 private:
  int plays_ = 0;
};

}  // namespace td
