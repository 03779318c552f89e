// Decoding downloaded bytes into a Picture (PNG, JPEG, ... whatever SDL_image reads), converted to the
// straight-alpha 0xRRGGBBAA words a Sprite holds. Bad or oversized data gives null and a reason; safe to call
// on a worker thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/picture.h"

namespace td {

Picture decodePicture(std::string_view bytes, int maxSide, std::string* why);

}  // namespace td
