// The game's icon, drawn by the game's own art: a rounded tile in the four seat colours, placed as the
// board's corners are, with a die in the middle. The window shows it (SDL_SetWindowIcon) and the build
// writes it as PNGs for the desktop (`tumbledash --write-icon FILE --icon-size N`).
#pragma once

#include <filesystem>
#include <string>

#include "platform/render/raster.h"

struct SDL_Surface;

namespace td {

// The icon `size` pixels square (at least 16).
Raster paintAppIcon(int size);
// An RGBA surface of the icon; the caller frees it with SDL_FreeSurface. Null when SDL cannot make it.
SDL_Surface* appIconSurface(int size);
// Writes the icon as a PNG; false with `error` when it cannot.
bool writeAppIconPng(const std::filesystem::path& file, int size, std::string* error);

}  // namespace td
