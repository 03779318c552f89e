// The moving pieces: pawns per seat colour (alone and as a joint of two), the ring that marks a movable
// pawn, the six dice faces and the frames of a rolling die. All square pictures of `size` pixels.
#pragma once

#include "platform/render/raster.h"

namespace td::art {

Raster paintPawn(int size, int colour);
Raster paintPawnPair(int size, int colour);
// Pins in `base` (near white for pictures that the match tints with a seat's colour).
Raster paintPawnIn(int size, Color base);
Raster paintPawnPairIn(int size, Color base);
// The plate under a die (white, to tint) and the grey cover of a die that may not be thrown.
Raster paintDiceBack(int size);
Raster paintDiceCover(int size);
Raster paintPawnHighlight(int size);
Raster paintDiceFace(int size, int value);
// Frame 0..kDiceRollingFrames-1 of the tumbling die.
Raster paintDiceRolling(int size, int frame);

}  // namespace td::art
