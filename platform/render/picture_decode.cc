/*
 * Decodes an in-memory image into a sprite in three steps: SDL_image loads it, SDL converts it to
 * one pixel format, and the rows are copied out. Each step releases the surface of the one before,
 * and each failure leaves through fail(), which fills the optional reason and returns null.
 */
#include "platform/render/picture_decode.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

namespace td {

Picture decodePicture(std::string_view bytes, int maxSide, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return Picture{};
  };
  if (bytes.empty()) return fail("no data");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return fail(SDL_GetError());
  // The 1 makes SDL_image close rw on success and failure alike, so it is not closed here.
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) return fail(std::string("not a picture (") + IMG_GetError() + ")");
  // Tested before the conversion, so an oversized picture costs no second surface and no sprite; a
  // side equal to maxSide passes.
  if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > maxSide || loaded->h > maxSide) {
    const std::string size = std::to_string(loaded->w) + "x" + std::to_string(loaded->h);
    SDL_FreeSurface(loaded);
    return fail("picture of " + size + " pixels is too large");
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return fail(SDL_GetError());
  auto sprite = std::make_shared<Sprite>();
  sprite->width = rgba->w;
  sprite->height = rgba->h;
  sprite->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h);
  SDL_LockSurface(rgba);
  // Rows may be padded, so each is copied from its pitch offset: at width 3 and pitch 16, 12 bytes
  // of every 16.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&sprite->rgba[static_cast<size_t>(y) * rgba->w], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return sprite;
}

}  // namespace td
