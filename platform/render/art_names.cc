/*
 * Builds picture names from colours and numbers, and decides which names count as pictures. The
 * builders bring their argument into range first, by wrapping or by clamping, so an odd index
 * still gives a usable name. The Picture helpers pass those names to namedPicture. In the other
 * direction, canonicalName maps aliases to real names and isKnownPicture checks the result against
 * a fixed list, the colour builders and the numbered ranges.
 */
#include "platform/render/art_names.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace td::art {

namespace {
// The order is the colour index, and seatColor's table must follow it: index 0 is red in both.
constexpr std::array<std::string_view, 4> kColourNames{"red", "green", "yellow", "blue"};
// C++ keeps the sign in %, so 4 is added before the second %: -1 becomes 3 (blue) and 5 becomes 1
// (green).
int wrapColour(int c) { return ((c % 4) + 4) % 4; }

// Parses "<prefix><n>" with n in [lo, hi].
bool numbered(std::string_view name, std::string_view prefix, int lo, int hi) {
  if (name.substr(0, prefix.size()) != prefix) return false;
  const std::string_view digits = name.substr(prefix.size());
  // Refuses a bare prefix and padded numbers: "avatar_0" passes, "avatar_07" does not.
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
  int n = -1;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return ec == std::errc() && ptr == digits.data() + digits.size() && n >= lo && n <= hi;
}
}  // namespace

std::string_view colourName(int colour) { return kColourNames[wrapColour(colour)]; }

Color seatColor(int colour) {
  // The match's seat tints, so that pictures, pawns and panels agree.
  static constexpr std::array<uint32_t, 4> hex{0xFA0C0C, 0x08AE1E, 0xFFA300, 0x0056FF};
  return Color::rgb(hex[wrapColour(colour)]);
}

std::string pawnName(int colour) { return "pawn_" + std::string(colourName(colour)); }
std::string pawnPairName(int colour) { return pawnName(colour) + "_pair"; }
std::string tintablePawnName(int n) { return "pawn_" + std::to_string(((n % 4) + 4) % 4); }
std::string tintablePawnPairName(int n) { return "pawn_joint_" + std::to_string(((n % 4) + 4) % 4); }
// A negative colour means the plain tile here, whereas pawnName(-1) wraps round to blue.
std::string tileName(int colour) { return colour < 0 ? kTile : "tile_" + std::string(colourName(colour)); }
// Dice, emoji and places clamp, so 9 gives "dice_6"; avatars wrap, so -1 gives the last avatar.
std::string diceFaceName(int value) { return "dice_" + std::to_string(std::clamp(value, 1, 6)); }
std::string avatarName(int index) { return "avatar_" + std::to_string(((index % kAvatarCount) + kAvatarCount) % kAvatarCount); }
std::string emojiName(int index) { return "emoji_" + std::to_string(std::clamp(index, 0, kEmojiCount - 1)); }
std::string placeBadgeName(int place) { return "place_" + std::to_string(std::clamp(place, 1, 4)); }

Picture picture(std::string_view name) { return namedPicture(std::string(name)); }
Picture pawnPicture(int colour) { return picture(pawnName(colour)); }
Picture pawnPairPicture(int colour) { return picture(pawnPairName(colour)); }
Picture diceFacePicture(int value) { return picture(diceFaceName(value)); }
Picture avatarPicture(int index) { return picture(avatarName(index)); }
Picture emojiPicture(int index) { return picture(emojiName(index)); }
Picture placeBadgePicture(int place) { return picture(placeBadgeName(place)); }

// The result points either into static names or at the caller's own characters, so it must not
// outlive the string passed in. The table is searched once and a hit is not looked up again, so
// each alias must map straight to a real name.
std::string_view canonicalName(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> aliases[] = {
      {"dice_roll", kDiceRolling},           {"dice_arrow", kArrow},        {"square", kTile},
      {"game_background", kBackgroundGame},  {"menu_background", kBackgroundMenu},
      {"login_background", kBackgroundMenu}, {"progress_ring", kTimerRing}, {"social", kSilhouette},
      {"social_picture", kSilhouette},       {"button_social", kButtonBlue}, {"button_guest", kButtonGreen},
      {"button_secondary", kButtonPurple},   {"button_link", kButtonGrey},  {"button_close", kButtonRed}};
  for (auto [alias, real] : aliases)
    if (name == alias) return real;
  return name;
}

bool isKnownPicture(std::string_view name) {
  name = canonicalName(name);
  // The array size must not exceed the entries listed: spare elements would be empty views, and
  // the empty name would then count as known.
  static constexpr std::array<std::string_view, 47> fixed{
      kBoard,       kTile,         kTileSafe,    kPawnHighlight,  kDiceRolling,    kTimerRing,   kCircle,
      kArrow,       kStar,         kCrown,       kCoin,           kLock,           kClose,       kCheck,
      kExit,        kChat,         kSpinner,     kHeart,          kPanel,          kPanelDark,   kButton,
      kButtonGreen, kButtonBlue,   kButtonRed,   kButtonYellow,   kButtonGrey,     kButtonPurple, kRounded,
      kWhite,       kBubble,       kBackgroundMenu, kBackgroundGame, kDiceBack,    kDiceCover,   kSilhouette,
      kAvatarFrame, kInputField,   kHomeLock,    kPrizeFirst,     kPrizeSecond,    kCoinsTab,    kLogo,
      kTitle,       kToggle,       kToggleOn,    kToggleOff,      kBoard};
  if (std::find(fixed.begin(), fixed.end(), name) != fixed.end()) return true;
  // Compares with the builders' own output, so a change to how they spell a name is accepted here
  // without another edit.
  for (int c = 0; c < 4; ++c)
    if (name == tileName(c) || name == pawnName(c) || name == pawnPairName(c) || name == tintablePawnName(c) ||
        name == tintablePawnPairName(c))
      return true;
  // "dice_rolling_0" fails the "dice_" test because "rolling_0" is no number, and is accepted by
  // the last range instead.
  return numbered(name, "dice_", 1, 6) || numbered(name, "avatar_", 0, kAvatarCount - 1) ||
         numbered(name, "emoji_", 0, kEmojiCount - 1) || numbered(name, "place_", 1, 4) ||
         numbered(name, "dice_rolling_", 0, kDiceRollingFrames - 1);
}

}  // namespace td::art
