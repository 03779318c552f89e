/*
 * Paints the icon into a Raster and turns it into what SDL can use. The functions form a chain:
 * writeAppIconPng saves the surface from appIconSurface, which copies the pixels from
 * paintAppIcon. Nothing is cached, so each call paints again.
 */
#include "platform/render/app_icon.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/render/art_library.h"
#include "platform/render/art_names.h"
#include "platform/render/board_layout.h"
#include "platform/render/shape_painter.h"

namespace td {

Raster paintAppIcon(int size) {
  size = std::max(16, size);
  const float s = static_cast<float>(size);
  Raster icon(size, size);
  Painter paint(icon);
  const float inset = s * 0.04f;
  const Shape tile = shape::roundedBox(inset, inset, s - inset, s - inset, s * 0.2f);
  // Corners 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right, coloured as on the unturned board.
  const float half = s / 2;
  // Raster y grows downwards, so corner 0 (bottom-left) takes the range from half to s.
  // Intersecting each square quarter with the tile rounds only the outer corners.
  const Box quarters[4] = {{0, half, half, s}, {0, 0, half, half}, {half, 0, s, half}, {half, half, s, s}};
  for (int corner = 0; corner < 4; ++corner) {
    const Box& q = quarters[corner];
    const Color colour = art::seatColor(art::cornerColour(corner));
    paint.fill(shape::intersect(tile, shape::roundedBox(q.x0, q.y0, q.x1, q.y1, 0)),
               Paint::linear({q.x0, q.y0}, shade(colour, 1.15f), {q.x1, q.y1}, shade(colour, 0.85f)));
  }
  paint.fill(shape::stroke(tile, s * 0.02f), Color::rgb(0xFFFFFF));
  // The die, on a soft shadow.
  const int die = static_cast<int>(s * 0.5f);
  // `die` is cut to whole pixels and `at` may end in .5: size 33 gives die 16 and at 8.5, so the
  // die lands on pixel 8.
  const float at = (s - die) / 2;
  paint.fill(shape::roundedBox(at, at + s * 0.03f, at + die, at + die + s * 0.03f, die * 0.2f),
             withAlpha(Color::rgb(0x000000), 0.35f), std::max(1.0f, s * 0.03f));
  icon.composite(ArtLibrary().paint(art::diceFaceName(5), die, die), static_cast<int>(at), static_cast<int>(at));
  return icon;
}

SDL_Surface* appIconSurface(int size) {
  const Raster icon = paintAppIcon(size);
  const std::vector<uint32_t> words = icon.toRgba8();  // 0xRRGGBBAA words: SDL's packed RGBA8888
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon.width(), icon.height(), 32, SDL_PIXELFORMAT_RGBA8888);
  if (!surface) return nullptr;
  // Copied row by row because SDL may pad rows: `pitch` is the surface's row length in bytes and
  // can exceed width * 4.
  for (int y = 0; y < icon.height(); ++y)
    std::memcpy(static_cast<char*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                words.data() + static_cast<size_t>(y) * icon.width(), static_cast<size_t>(icon.width()) * 4);
  return surface;
}

bool writeAppIconPng(const std::filesystem::path& file, int size, std::string* error) {
  SDL_Surface* surface = appIconSurface(size);
  // A null surface skips the save, and SDL_FreeSurface accepts null, so both failures share one
  // path.
  const bool ok = surface && IMG_SavePNG(surface, file.string().c_str()) == 0;
  if (!ok && error) *error = file.string() + ": " + SDL_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace td
