// The generated art: every advertised name paints a visible picture of the asked size, colours sit where
// the board's layout says, and the layout's routes are connected paths over the picture's cells.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/board_geometry.h"
#include "platform/render/art_library.h"
#include "platform/render/art_names.h"
#include "platform/render/board_layout.h"
#include "platform/render/emoji_set.h"
#include "platform/render/font_set.h"
#include "platform/render/raster.h"
#include "render_fixture.h"

namespace td {
namespace {

// Takes fractions of the picture, which must stay below 1: 0.5 of 64 pixels reads index 32. Pixels
// are stored multiplied by their alpha, so the division restores the plain colour, and a fully
// clear pixel skips it to avoid dividing by zero.
Color pixel(const Raster& r, float u, float v) {
  const Premul& p = r.at(static_cast<int>(u * r.width()), static_cast<int>(v * r.height()));
  return p.a > 0 ? Color{p.r / p.a, p.g / p.a, p.b / p.a, p.a} : Color{0, 0, 0, 0};
}
// The share, from 0 to 1, of pixels more than half opaque. The raster must not be empty, as its
// area is the divisor.
float visibleShare(const Raster& r) {
  int n = 0;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) n += r.at(x, y).a > 0.5f;
  return static_cast<float>(n) / (r.width() * r.height());
}
using td::testing::closeTo;

// Written out by hand, so a new picture is covered only once its name is added here.
std::vector<std::string> advertisedNames() {
  std::vector<std::string> names = {art::kBoard, art::kTile, art::kTileSafe, art::kPawnHighlight, art::kDiceRolling,
                                    art::kTimerRing, art::kCircle, art::kArrow, art::kStar, art::kCrown, art::kCoin,
                                    art::kLock, art::kClose, art::kCheck, art::kExit, art::kChat, art::kSpinner,
                                    art::kHeart, art::kPanel, art::kPanelDark, art::kButton, art::kButtonGreen,
                                    art::kButtonBlue, art::kButtonRed, art::kButtonYellow, art::kButtonGrey,
                                    art::kButtonPurple, art::kWhite, art::kBubble, art::kBackgroundMenu,
                                    art::kBackgroundGame, art::kDiceBack, art::kDiceCover, art::kSilhouette,
                                    art::kAvatarFrame, art::kInputField, art::kHomeLock, art::kPrizeFirst,
                                    art::kPrizeSecond, art::kCoinsTab, art::kLogo, art::kTitle, art::kToggle,
                                    art::kToggleOn, art::kToggleOff,
                                    // aliases used by the scene builders
                                    "dice_roll", "dice_arrow", "square", "game_background", "menu_background",
                                    "login_background", "progress_ring", "social", "social_picture"};
  for (int c = 0; c < 4; ++c) {
    names.push_back(art::pawnName(c));
    names.push_back(art::pawnPairName(c));
    names.push_back(art::tileName(c));
    names.push_back(art::tintablePawnName(c));
    names.push_back(art::tintablePawnPairName(c));
  }
  // Die faces and places count from 1, while colours, frames, avatars and emoji count from 0.
  for (int v = 1; v <= 6; ++v) names.push_back(art::diceFaceName(v));
  for (int f = 0; f < art::kDiceRollingFrames; ++f) names.push_back("dice_rolling_" + std::to_string(f));
  for (int a = 0; a < art::kAvatarCount; ++a) names.push_back(art::avatarName(a));
  for (int e = 0; e < art::kEmojiCount; ++e) names.push_back(art::emojiName(e));
  for (int p = 1; p <= 4; ++p) names.push_back(art::placeBadgeName(p));
  return names;
}

TEST(Art, EveryAdvertisedPictureIsPaintedAtTheAskedSize) {
  FontSet fonts;
  // Stops the test at once if the emoji font is absent, rather than failing later on each emoji
  // name.
  ASSERT_TRUE(fonts.hasEmoji());
  ArtLibrary art(&fonts);
  for (const std::string& name : advertisedNames()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(art::isKnownPicture(name));
    // Stretchable pictures are asked for at 96 by 40, so a painter that mixed up width and height
    // would show; the rest are square.
    const bool stretch = ArtLibrary::isStretchable(name);
    const Raster r = art.paint(name, stretch ? 96 : 64, stretch ? 40 : 64);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.width(), stretch ? 96 : 64);
    EXPECT_EQ(r.height(), stretch ? 40 : 64);
    // A low floor that thin shapes can pass: at 64 by 64, at least 205 of the 4096 pixels must be
    // more than half opaque.
    EXPECT_GT(visibleShare(r), 0.05f);
  }
  // Near misses, such as a seventh die face, a fifth place or a padded number. The name check and
  // the painter have to agree in refusing them.
  for (const char* name : {"pawn_purple", "dice_7", "avatar_12", "emoji_72", "place_5", "dice_01", ""}) {
    EXPECT_FALSE(art::isKnownPicture(name)) << name;
    EXPECT_TRUE(art.paint(name, 32, 32).empty()) << name;
  }
}

TEST(Art, TheSeventyTwoEmojiAreDistinctPicturesOfTheFont) {
  FontSet fonts;
  ArtLibrary art(&fonts);
  // The set drops repeats, so its size equals the emoji count only when no two share a codepoint.
  std::set<uint32_t> codepoints;
  for (int e = 0; e < art::kEmojiCount; ++e) {
    codepoints.insert(art::emojiCodepoint(e));
    EXPECT_FALSE(fonts.emoji(art::emojiCodepoint(e)).empty()) << e;
  }
  EXPECT_EQ(codepoints.size(), static_cast<size_t>(art::kEmojiCount));
  // The grinning face is mostly yellow in its middle.
  const Raster face = art.paint(art::emojiName(0), 64, 64);
  // Reads pixel (32, 19), above the centre. Strong red and green with little blue means yellow.
  const Color mid = pixel(face, 0.5f, 0.3f);
  EXPECT_GT(mid.r, 0.8f);
  EXPECT_GT(mid.g, 0.6f);
  EXPECT_LT(mid.b, 0.4f);
}

TEST(Art, BoardColoursFollowTheLayout) {
  // Offsets are divided by this size to give fractions, so each layout call below must be passed
  // the same size. An offset of (150, 150) reads the picture at 0.75 across and 0.25 down.
  const int size = 600;
  const Raster board = ArtLibrary().paint(art::kBoard, size, size);
  // Board offsets (y up, from the centre) to picture fractions (y down).
  auto at = [&](Vec2 offset) { return pixel(board, 0.5f + offset.x / size, 0.5f - offset.y / size); };
  // The unturned picture: yellow bottom-left, green top-left, red top-right, blue bottom-right.
  const int expected[4] = {2, 1, 0, 3};
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    // Corner numbers and colour numbers are different things: corner 0 wears colour 2.
    EXPECT_EQ(art::cornerColour(c), expected[c]);
    const Color seat = art::seatColor(art::cornerColour(c));
    // Corner block outside its base, the start cell's rim, the home column, the home triangle.
    const Vec2 spot = art::baseSpot(c, 0, size);
    const Vec2 other = art::baseSpot(c, 3, size);
    // Steps from spot 0 directly away from spot 3, by 0.6 of the distance between them, to leave
    // the base and land on the coloured block. With x at -210 and -150 the sample falls at -246.
    const Vec2 corner{spot.x - (other.x - spot.x) * 0.6f, spot.y - (other.y - spot.y) * 0.6f};
    EXPECT_TRUE(closeTo(at(corner), seat, 0.2f));
    const float cell = art::cellSize(size);
    const Vec2 start = art::cellCentre(art::trackCell(art::startTrackIndex(c)), size);
    // Sampled 0.3 of a cell right and up from the centre, because the rim carries the seat colour;
    // that is still within the half cell to the edge.
    EXPECT_TRUE(closeTo(at({start.x + cell * 0.3f, start.y + cell * 0.3f}), seat, 0.15f));
    for (int k = 0; k < art::kHomeColumnLength; ++k)
      EXPECT_TRUE(closeTo(at(art::cellCentre(art::homeColumnCell(c, k), size)), seat, 0.15f)) << k;
    EXPECT_TRUE(closeTo(at(art::cellCentre(art::homeCell(c), size)), seat, 0.2f));
  }
  // Plain track cells are white in their middle.
  EXPECT_TRUE(closeTo(at(art::cellCentre(art::trackCell(2), size)), {1, 1, 1, 1}, 0.06f));
}

// The picture is drawn for the squares that board/ places: the same cells, spots and numbering.
TEST(BoardLayout, MatchesTheBoardsSquares) {
  for (int i = 0; i < art::kTrackLength; ++i) {
    const board::Cell b = board::squareCell(i);
    EXPECT_EQ(art::trackCell(i), (art::Cell{b.col, b.row})) << i;
    // Protected squares are each start and the one eight steps after it: 0, 8, 13, 21 and so on,
    // the same list the routes test expects from safeTrackIndices().
    EXPECT_EQ(board::standardLayout().isProtected[i], i % 13 == 0 || i % 13 == 8) << i;
  }
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < art::kHomeColumnLength; ++k) {
      // The board numbers all home columns in one run, five squares to a corner, so corner 2, step
      // 3 is the first column square plus 13.
      const board::Cell b = board::squareCell(board::kFirstColumnSquare + 5 * c + k);
      EXPECT_EQ(art::homeColumnCell(c, k), (art::Cell{b.col, b.row}));
    }
    const board::Cell home = board::squareCell(board::kFirstHomeSquare + c);
    EXPECT_EQ(art::homeCell(c), (art::Cell{home.col, home.row}));
    for (int k = 0; k < 4; ++k) {
      // Passing the board's own size makes the art layout answer in board units, so the two can be
      // compared directly.
      const Vec2 mine = art::baseSpot(c, k, board::kBoardSize), theirs = board::baseSpot(c, k);
      EXPECT_NEAR(mine.x, theirs.x, 1e-3);
      EXPECT_NEAR(mine.y, theirs.y, 1e-3);
    }
  }
  // The cells already agree, so one square's centre is compared to check scale and axis direction.
  const Vec2 p = art::cellCentre(art::trackCell(5), board::kBoardSize), q = board::squarePosition(5);
  EXPECT_NEAR(p.x, q.x, 1e-3);
  EXPECT_NEAR(p.y, q.y, 1e-3);
}

TEST(BoardLayout, RoutesAreConnectedPathsOverTheGrid) {
  std::set<std::pair<int, int>> track;
  for (int i = 0; i < art::kTrackLength; ++i) {
    // The last round asks for index kTrackLength, so trackCell has to wrap to the first cell, and
    // the loop is checked as closed.
    const art::Cell a = art::trackCell(i), b = art::trackCell(i + 1);
    track.insert({a.col, a.row});
    // The larger of the two differences may be 1, which allows diagonal steps. The next check
    // rules out standing still.
    EXPECT_LE(std::max(std::abs(a.col - b.col), std::abs(a.row - b.row)), 1) << i;
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.col >= 0 && a.col < 15 && a.row >= 0 && a.row < 15);
  }
  // Equal sizes mean that no cell is visited twice in a lap.
  EXPECT_EQ(track.size(), static_cast<size_t>(art::kTrackLength));
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(art::startTrackIndex(c), 13 * c);
    // A corner's last track cell (50 steps after its start) leads into its home column, then its home cell.
    const art::Cell last = art::trackCell(art::startTrackIndex(c) + 50);
    // Corner 3 starts at 39, so its last cell is asked for as index 89 and relies on the same
    // wrapping.
    const art::Cell first = art::homeColumnCell(c, 0);
    // The sum of both differences must be 1, so a pawn enters its column through a shared side.
    // This is stricter than the rule for track steps, and it holds along the column too.
    EXPECT_EQ(std::abs(last.col - first.col) + std::abs(last.row - first.row), 1);
    for (int k = 0; k + 1 < art::kHomeColumnLength; ++k) {
      const art::Cell a = art::homeColumnCell(c, k), b = art::homeColumnCell(c, k + 1);
      EXPECT_EQ(std::abs(a.col - b.col) + std::abs(a.row - b.row), 1);
      // A column cell that was also a track cell would make two different squares share one place
      // in the picture.
      EXPECT_EQ(track.count({a.col, a.row}), 0u);
    }
    const art::Cell lastColumn = art::homeColumnCell(c, 4), home = art::homeCell(c);
    EXPECT_EQ(std::abs(lastColumn.col - home.col) + std::abs(lastColumn.row - home.row), 1);
    // Homes lie in the middle three by three block, columns and rows 6 to 8 of 0 to 14.
    EXPECT_TRUE(home.col >= 6 && home.col <= 8 && home.row >= 6 && home.row <= 8);
  }
  EXPECT_EQ(art::safeTrackIndices(), (std::array<int, 8>{0, 8, 13, 21, 26, 34, 39, 47}));
  // Cell centres span the grid symmetrically.
  const Vec2 tl = art::cellCentre({0, 0}, 150), br = art::cellCentre({14, 14}, 150);
  // Cells 0 and 14 are the two ends of the 15 cell grid, so their centres must mirror each other
  // about the origin.
  EXPECT_FLOAT_EQ(tl.x, -br.x);
  EXPECT_FLOAT_EQ(tl.y, -br.y);
  EXPECT_LT(tl.x, 0);
  EXPECT_GT(tl.y, 0);  // row 0 is at the top
}

TEST(Raster, ResamplingKeepsColourAndTransparentPixelsStayClear) {
  // The left half becomes red at half opacity and the right half stays clear, which gives one
  // sharp edge at column 32.
  Raster r(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) r.blend(x, y, {1, 0, 0, 0.5f}, 1);
  // Eight source columns go to each new one, so the edge falls between columns 3 and 4. Columns 0
  // and 7, read below, are well away from it.
  const Raster small = r.resized(8, 8);
  const Color left = pixel(small, 0.1f, 0.5f);
  // Red must come back as full red, not half: only the alpha carries the opacity once pixel() has
  // divided by it.
  EXPECT_NEAR(left.r, 1, 0.02f);
  EXPECT_NEAR(left.g, 0, 0.02f);
  EXPECT_NEAR(left.a, 0.5f, 0.02f);
  EXPECT_EQ(small.at(7, 4).a, 0);
  const auto words = r.toRgba8();
  // Words read as red, green, blue, alpha from the top byte. Red is FF because the multiplication
  // by alpha is undone, and an alpha of 0.5 becomes 80.
  EXPECT_EQ(words[0], 0xFF000080u);
  // The transparent neighbour of a red pixel takes its colour but stays invisible.
  EXPECT_EQ(words[32], 0xFF000000u);
  // Index 32 above is the first clear pixel beside the red. Eight pixels further on there is no
  // coloured neighbour to borrow from, so the word stays zero.
  EXPECT_EQ(words[40], 0u);
}

}  // namespace
}  // namespace td
