// The built-in avatars a player can choose: round, friendly faces (eight people and four animals), each on
// its own coloured disc with a white rim. Square pictures; outside the disc is transparent.
#pragma once

#include "platform/render/raster.h"

namespace td::art {

// index is taken modulo kAvatarCount.
Raster paintAvatar(int size, int index);

}  // namespace td::art
