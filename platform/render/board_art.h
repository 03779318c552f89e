// The board picture and single tiles, painted at any size. The board's geometry is the one board_layout.h
// describes: 15 x 15 cells in kBoardGridFraction of the width, four coloured corners with their bases, the
// cross-shaped track with the coloured start cells and home columns, stars on the protected cells and the
// four home triangles in the centre.
#pragma once

#include "platform/render/raster.h"

namespace td::art {

Raster paintBoard(int size);
// kind: 0..3 a seat colour's tile, -1 a plain track tile, 4 a protected (star) tile.
Raster paintTile(int size, int kind);

}  // namespace td::art
