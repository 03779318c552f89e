/*
 * Turns a picture name into pixels by testing it against one group of names after another. paint()
 * first limits the size, rejects names that art::isKnownPicture does not accept and resolves
 * aliases. Stretchable names then go to painters that take width and height, the others to
 * painters that take one square size. The helpers above it read the number, colour or button shade
 * out of a name. A new picture therefore needs an entry in art_names.cc as well as a branch here.
 */
#include "platform/render/art_library.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/render/art_names.h"
#include "platform/render/avatar_art.h"
#include "platform/render/board_art.h"
#include "platform/render/emoji_set.h"
#include "platform/render/piece_art.h"
#include "platform/render/shape_painter.h"
#include "platform/render/ui_art.h"

namespace td {

namespace {
// The number after `prefix`, or -1.
int suffixNumber(std::string_view name, std::string_view prefix) {
  // substr(0, n) is fine on a name shorter than the prefix, and the second substr runs only after
  // a match, so neither throws.
  if (name.substr(0, prefix.size()) != prefix) return -1;
  const std::string_view digits = name.substr(prefix.size());
  int n = -1;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The whole rest must be a number that fits an int: "dice_5" with "dice_" gives 5, while
  // "dice_rolling" and "dice_5x" give -1. A minus sign is parsed too, so callers test for the
  // lowest value they accept.
  return ec == std::errc() && ptr == digits.data() + digits.size() && !digits.empty() ? n : -1;
}

int colourOf(std::string_view word) {
  for (int c = 0; c < art::kSeatColourCount; ++c)
    if (word == art::colourName(c)) return c;
  return -1;
}

Color buttonColour(std::string_view name) {
  if (name == art::kButtonGreen) return Color::rgb(0x43A047);
  if (name == art::kButtonBlue) return Color::rgb(0x1E88E5);
  if (name == art::kButtonRed) return Color::rgb(0xE53935);
  if (name == art::kButtonYellow) return Color::rgb(0xFFB300);
  if (name == art::kButtonGrey) return Color::rgb(0x90A4AE);
  if (name == art::kButtonPurple) return Color::rgb(0x8E24AA);
  // The plain button carries white captions everywhere, so it is a warm orange rather than a light grey.
  return Color::rgb(0xFB8C00);
}
}  // namespace

bool ArtLibrary::isStretchable(std::string_view name) {
  // Aliases are resolved first so that an alias and its real name get the same answer.
  name = art::canonicalName(name);
  for (std::string_view n : {art::kPanel, art::kPanelDark, art::kRounded, art::kWhite, art::kBubble, art::kBackgroundMenu,
                             art::kBackgroundGame, art::kInputField, art::kHomeLock, art::kPrizeFirst, art::kPrizeSecond,
                             art::kCoinsTab, art::kLogo, art::kTitle, art::kToggle, art::kToggleOn, art::kToggleOff})
    if (name == n) return true;
  // The prefix covers all button colours at once. It does not prove that the picture exists;
  // paint() checks that separately.
  return name.substr(0, 6) == "button";
}

Raster ArtLibrary::paint(std::string_view name, int width, int height, float cornerRadius) const {
  // Keeps both sides between 1 and 4096 pixels, so a zero or negative size still paints something
  // and a huge one cannot ask for an enormous raster.
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);
  if (!art::isKnownPicture(name)) return {};
  name = art::canonicalName(name);
  if (isStretchable(name)) {
    if (name == art::kPanel || name == art::kPanelDark) return art::paintPanel(width, height, cornerRadius, name == art::kPanelDark);
    // The default radius of -1 becomes 0 here, so this picture has square corners unless a radius
    // is passed.
    if (name == art::kRounded) return art::paintRounded(width, height, std::max(0.0f, cornerRadius));
    if (name == art::kWhite) return art::paintRounded(width, height, 0);
    if (name == art::kBubble) return art::paintBubble(width, height, cornerRadius);
    if (name == art::kBackgroundMenu || name == art::kBackgroundGame) return art::paintBackground(width, height, name == art::kBackgroundGame);
    if (name == art::kInputField) return art::paintInputField(width, height, cornerRadius);
    if (name == art::kHomeLock) return art::paintHomeLock(width, height);
    if (name == art::kPrizeFirst) return art::paintPrizePill(width, height, 0);
    if (name == art::kPrizeSecond) return art::paintPrizePill(width, height, 1);
    if (name == art::kCoinsTab) return art::paintPrizePill(width, height, 2);
    if (name == art::kLogo || name == art::kTitle) return art::paintRibbon(width, height);
    if (name == art::kToggle || name == art::kToggleOff || name == art::kToggleOn) return art::paintToggle(width, height, name == art::kToggleOn);
    // What is left of the stretchable names is painted as a button, so a new stretchable picture
    // needs its own branch above this line.
    return art::paintButton(width, height, cornerRadius, buttonColour(name));
  }
  // The longer side decides: a request for 120 x 80 gives a 120 x 120 raster.
  const int size = std::max(width, height);
  if (name == art::kBoard) return art::paintBoard(size);
  if (name == art::kTile) return art::paintTile(size, -1);
  if (name == art::kTileSafe) return art::paintTile(size, 4);
  if (name == art::kPawnHighlight) return art::paintPawnHighlight(size);
  if (name == art::kDiceBack) return art::paintDiceBack(size);
  if (name == art::kDiceCover) return art::paintDiceCover(size);
  // Pins to tint: near white, with enough shading to keep their shape under any colour.
  if (int n = suffixNumber(name, "pawn_joint_"); n >= 0) return art::paintPawnPairIn(size, Color::rgb(0xF2F2F2));
  // The number only tells tintable pins from coloured ones and does not change the picture.
  // "pawn_red" gives -1 here and is handled further down.
  if (int n = suffixNumber(name, "pawn_"); n >= 0) return art::paintPawnIn(size, Color::rgb(0xF2F2F2));
  if (name == art::kDiceRolling) return art::paintDiceRolling(size, 0);
  if (int f = suffixNumber(name, "dice_rolling_"); f >= 0) return art::paintDiceRolling(size, f);
  if (int v = suffixNumber(name, "dice_"); v >= 1) return art::paintDiceFace(size, v);
  if (int a = suffixNumber(name, "avatar_"); a >= 0) return art::paintAvatar(size, a);
  if (int e = suffixNumber(name, "emoji_"); e >= 0) {
    // No glyph source and a source that returns an empty raster both end in the yellow disc.
    Raster glyph = glyphs_ ? glyphs_->emoji(art::emojiCodepoint(e)) : Raster();
    if (glyph.empty()) {
      Raster r(size, size);
      Painter(r).fill(shape::circle({size / 2.0f, size / 2.0f}, size * 0.45f), Color::rgb(0xFFCA28));
      return r;
    }
    // The font's pictures are a little wider than tall: centre them on a square first.
    const int side = std::max(glyph.width(), glyph.height());
    // Resizing the glyph directly would distort it. A 136 x 128 glyph goes on a 136 x 136 square,
    // 4 pixels down, and is then scaled evenly.
    Raster square(side, side);
    square.composite(glyph, (side - glyph.width()) / 2, (side - glyph.height()) / 2);
    return square.resized(size, size);
  }
  if (name.substr(0, 5) == "tile_") return art::paintTile(size, colourOf(name.substr(5)));
  if (name.substr(0, 5) == "pawn_") {
    std::string_view rest = name.substr(5);
    // "pawn_green_pair" leaves "green_pair"; cutting the five characters of "_pair" leaves
    // "green", colour 1. The size test makes sure something remains before the suffix.
    const bool pair = rest.size() > 5 && rest.substr(rest.size() - 5) == "_pair";
    if (pair) rest = rest.substr(0, rest.size() - 5);
    const int c = colourOf(rest);
    if (c >= 0) return pair ? art::paintPawnPair(size, c) : art::paintPawn(size, c);
  }
  // Names that no branch above took, such as the place badges, are tried as icons; if that yields
  // nothing the result is an empty Raster.
  if (auto icon = art::paintIcon(name, size, glyphs_)) return std::move(*icon);
  return {};
}

}  // namespace td
