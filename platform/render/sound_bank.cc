/*
 * Synthesizes each clip the first time it is heard, at the rate the device really uses, and keeps
 * it for later plays. Until open succeeds, play only counts the request and reports unknown names,
 * and stop does nothing.
 */
#include "platform/render/sound_bank.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "platform/render/sound_synth.h"

namespace td {

SoundBank::~SoundBank() {
  if (!open_) return;
  // Playback stops before the chunks it reads are freed, and the chunks go before the mixer
  // closes.
  Mix_HaltChannel(-1);
  for (auto& [name, clip] : clips_)
    if (clip.chunk) Mix_FreeChunk(clip.chunk);
  Mix_CloseAudio();
}

bool SoundBank::open(Log& log) {
  if (open_) return true;
  if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    log.info(std::string("Audio: no sound output, playing silently (") + Mix_GetError() + ")");
    return false;
  }
  Uint16 format = 0;
  // The device may differ from what was requested, and synthesis and interleaving depend on the
  // actual rate and channel count.
  if (Mix_QuerySpec(&rate_, &format, &channels_) == 0 || format != AUDIO_S16SYS) {
    log.info("Audio: unexpected output format, playing silently");
    Mix_CloseAudio();
    return false;
  }
  Mix_AllocateChannels(16);
  open_ = true;
  log.info("Audio: " + std::to_string(rate_) + " Hz, " + std::to_string(channels_) + " channels");
  return true;
}

void SoundBank::play(const std::string& name, float volume, Log& log) {
  if (!sound::isKnownClip(name) && warned_.insert(name).second) log.error("Audio: no clip named '" + name + "'");
  ++played_;
  if (!open_ || volume <= 0) return;
  auto it = clips_.find(name);
  if (it == clips_.end()) {
    const std::vector<int16_t> mono = sound::synthesize(name, rate_);
    Loaded clip;
    clip.bytes.resize(mono.size() * channels_ * sizeof(int16_t));
    auto* out = reinterpret_cast<int16_t*>(clip.bytes.data());
    for (size_t i = 0; i < mono.size(); ++i)
      for (int c = 0; c < channels_; ++c) out[i * channels_ + c] = mono[i];
    // The chunk points into clip.bytes without copying, so those bytes must stay in place as long
    // as it exists. A failed chunk is cached too and not retried.
    clip.chunk = Mix_QuickLoad_RAW(clip.bytes.data(), static_cast<Uint32>(clip.bytes.size()));
    it = clips_.emplace(name, std::move(clip)).first;
  }
  if (!it->second.chunk) return;
  // -1 takes a free channel; when all are busy the call fails and the sound is dropped.
  const int channel = Mix_PlayChannel(-1, it->second.chunk, 0);
  if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void SoundBank::stop(const std::string& clip) {
  if (!open_) return;
  auto it = clips_.find(clip);
  if (it == clips_.end() || !it->second.chunk) return;
  // Passing -1 returns the channel count without changing it.
  const int channels = Mix_AllocateChannels(-1);
  for (int c = 0; c < channels; ++c)
    if (Mix_Playing(c) && Mix_GetChunk(c) == it->second.chunk) Mix_HaltChannel(c);
}

}  // namespace td
