// The moving pieces: pawns per seat colour (alone and as a joint of two), the ring that marks a movable
// pawn, the six dice faces and the frames of a rolling die. All square pictures of `size` pixels.
#pragma once

#include "platform/render/raster.h"

namespace td::art {

Raster paintPawn(int size, int colour);
Raster paintPawnPair(int size, int colour);
Raster paintPawnHighlight(int size);
Raster paintDiceFace(int size, int value);
// Frame 0..kDiceRollingFrames-1 of the tumbling die.
Raster paintDiceRolling(int size, int frame);

}  // namespace td::art
