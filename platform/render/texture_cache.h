// TextureCache: SDL textures made from Rasters, kept by key (art name and size, text and style, a downloaded
// picture's identity) and dropped least recently used first once their pixels pass a budget. Keys are cheap
// strings built by the renderer. Owns its textures; the SDL renderer must outlive the cache. Textures are
// ARGB8888, the layout SDL's software blitters have fast paths for, and note whether they are opaque or
// empty so that the renderer can skip blending (or the whole copy).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/render/raster.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace td {

class TextureCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;     // every pixel fully covered: drawn without blending when the tint is opaque
    bool invisible = false;  // no pixel covered: nothing to draw
    uint64_t id = 0;         // unique per upload, for textures made from this one
  };

  explicit TextureCache(SDL_Renderer* renderer, size_t budgetBytes = size_t(192) << 20)
      : renderer_(renderer), budget_(budgetBytes) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The cached texture, or null.
  const Entry* find(const std::string& key);
  // Uploads `pixels` under `key` (replacing an older one); null when the raster is empty or SDL refuses.
  const Entry* put(const std::string& key, const Raster& pixels);
  // Keeps a texture made elsewhere (a render target) under `key`, with the flags of the one it was made from.
  const Entry* adopt(const std::string& key, SDL_Texture* texture, int width, int height, bool opaque, bool invisible);
  void clear();
  size_t bytes() const { return bytes_; }
  size_t size() const { return map_.size(); }

 private:
  struct Slot {
    Entry entry;
    std::list<std::string>::iterator age;
  };
  void evict();
  SDL_Renderer* renderer_;
  const Entry* insert(const std::string& key, Entry entry);
  size_t budget_, bytes_ = 0;
  uint64_t nextId_ = 1;
  std::list<std::string> lru_;  // front: most recent
  std::unordered_map<std::string, Slot> map_;
};

}  // namespace td
