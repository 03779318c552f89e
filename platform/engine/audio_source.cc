/*
 * Hands clip names to the App's Platform for playing; muted or empty requests are dropped before
 * they are counted.
 */
#include "platform/engine/audio_source.h"

#include "platform/engine/app.h"

namespace td {

void AudioSource::Play() { PlayOneShot(clip); }

void AudioSource::PlayOneShot(const std::string& other) {
  if (mute || other.empty()) return;
  ++plays_;
  app().platform().playSound(other, volume);
}

void AudioSource::Stop() {
  if (!clip.empty()) app().platform().stopSound(clip);
}

}  // namespace td
