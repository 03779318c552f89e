// The game's icon: the seat colours in the board's corners, the die in the middle, transparent outside the
// rounded tile, at every size asked; and the PNG the build installs has that size.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/app_icon.h"
#include "platform/render/art_names.h"
#include "platform/render/board_layout.h"
#include "render_fixture.h"
#include "test_support.h"

namespace td {
namespace {

Color colourAt(const Raster& r, float u, float v) {
  const Premul& p = r.at(static_cast<int>(u * r.width()), static_cast<int>(v * r.height()));
  return p.a > 0 ? Color{p.r / p.a, p.g / p.a, p.b / p.a, p.a} : Color{0, 0, 0, 0};
}
using td::testing::closeTo;

TEST(AppIcon, ShowsTheSeatColoursWhereTheBoardHasThemAndADieInTheMiddle) {
  for (int size : {48, 128, 256}) {
    const Raster icon = paintAppIcon(size);
    ASSERT_EQ(icon.width(), size);
    ASSERT_EQ(icon.height(), size);
    EXPECT_EQ(icon.at(0, 0).a, 0) << "the tile's rounded corner is transparent, " << size << " px";
    // Corners 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    const float spots[4][2] = {{0.15f, 0.85f}, {0.15f, 0.15f}, {0.85f, 0.15f}, {0.85f, 0.85f}};
    for (int corner = 0; corner < 4; ++corner) {
      const Color seat = art::seatColor(art::cornerColour(corner));
      EXPECT_TRUE(closeTo(colourAt(icon, spots[corner][0], spots[corner][1]), seat, 0.2f))
          << "corner " << corner << ", " << size << " px";
    }
    const Color middle = colourAt(icon, 0.5f, 0.5f);  // the die's centre pip or its face: not a seat colour
    for (int colour = 0; colour < 4; ++colour) EXPECT_FALSE(closeTo(middle, art::seatColor(colour), 0.2f));
  }
}

TEST(AppIcon, WritesAPngOfTheAskedSize) {
  testing::TempDir dir;
  const auto file = dir.path() / "tumbledash.png";
  std::string error;
  ASSERT_TRUE(writeAppIconPng(file, 128, &error)) << error;
  SDL_Surface* png = IMG_Load(file.string().c_str());
  ASSERT_TRUE(png) << IMG_GetError();
  EXPECT_EQ(png->w, 128);
  EXPECT_EQ(png->h, 128);
  EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(png->format->format));
  SDL_FreeSurface(png);
  EXPECT_FALSE(writeAppIconPng(dir.path() / "no-such-folder" / "icon.png", 128, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace td
