/*
 * Keeps SDL textures by key in a map, with a list of the keys in order of last use. Uploaded and
 * adopted textures both pass through insert, which replaces an older entry, counts four bytes per
 * pixel and evicts from the old end of the list. An entry pointer stays good until that entry is
 * replaced, evicted or cleared.
 */
#include "platform/render/texture_cache.h"

#include <SDL2/SDL.h>

namespace td {

TextureCache::~TextureCache() { clear(); }

// nextId_ is left running, so an id is not given out again after a clear.
void TextureCache::clear() {
  for (auto& [key, slot] : map_) SDL_DestroyTexture(slot.entry.texture);
  map_.clear();
  lru_.clear();
  bytes_ = 0;
}

const TextureCache::Entry* TextureCache::find(const std::string& key) {
  auto it = map_.find(key);
  if (it == map_.end()) return nullptr;
  // Splicing moves the node without copying it, so the iterator stored in age stays valid.
  lru_.splice(lru_.begin(), lru_, it->second.age);
  return &it->second.entry;
}

const TextureCache::Entry* TextureCache::put(const std::string& key, const Raster& pixels) {
  if (pixels.empty()) return nullptr;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pixels.width(), pixels.height());
  // Returning before insert leaves an older entry under this key in place.
  if (!tex) return nullptr;
  auto words = pixels.toRgba8();
  bool opaque = true, invisible = true;
  for (uint32_t& w : words) {
    const uint32_t a = w & 0xFFu;
    opaque = opaque && a == 0xFFu;
    invisible = invisible && a == 0;
    // For example 0x11223380 becomes 0x80112233.
    w = (w >> 8) | (a << 24);  // 0xRRGGBBAA -> 0xAARRGGBB
  }
  SDL_UpdateTexture(tex, nullptr, words.data(), pixels.width() * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  return insert(key, {tex, pixels.width(), pixels.height(), opaque, invisible});
}

const TextureCache::Entry* TextureCache::adopt(const std::string& key, SDL_Texture* texture, int width, int height,
                                               bool opaque, bool invisible) {
  if (!texture) return nullptr;
  return insert(key, {texture, width, height, opaque, invisible});
}

const TextureCache::Entry* TextureCache::insert(const std::string& key, Entry entry) {
  if (auto it = map_.find(key); it != map_.end()) {
    SDL_DestroyTexture(it->second.entry.texture);
    bytes_ -= static_cast<size_t>(it->second.entry.width) * it->second.entry.height * 4;
    lru_.erase(it->second.age);
    map_.erase(it);
  }
  entry.id = nextId_++;
  lru_.push_front(key);
  auto& slot = map_[key];
  slot.entry = entry;
  slot.age = lru_.begin();
  bytes_ += static_cast<size_t>(entry.width) * entry.height * 4;
  evict();
  return &map_[key].entry;
}

void TextureCache::evict() {
  // Never the entry just added (the front).
  while (bytes_ > budget_ && lru_.size() > 1) {
    // This refers into the list node, so the node is popped last. A texture larger than the whole
    // budget stays while it is the newest.
    const std::string& oldest = lru_.back();
    auto it = map_.find(oldest);
    bytes_ -= static_cast<size_t>(it->second.entry.width) * it->second.entry.height * 4;
    SDL_DestroyTexture(it->second.entry.texture);
    map_.erase(it);
    lru_.pop_back();
  }
}

}  // namespace td
