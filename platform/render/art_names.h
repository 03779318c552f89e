// Names of the generated pictures, for scene builders: an Image shows one by `namedPicture(name)` (or the
// Picture helpers below), and the renderer paints it at the size it is drawn. Seat colours are numbered
// 0 red, 1 green, 2 yellow, 3 blue; where each sits on the board is board_layout.h's cornerColour.
//
// Fixed pictures are square and keep their look in the rectangle they are drawn in:
//   board (see board_layout.h), tile / square, tile_<colour>, tile_safe, pawn_<colour> (the pin stands on the
//   lower edge), pawn_<colour>_pair (a joint), pawn_<n> and pawn_joint_<n> (n = 0..3: white pins to tint with
//   the seat's colour), pawn_highlight (ring around a movable pawn), dice_1..dice_6, dice_rolling (alias
//   dice_roll; tumbles while an Animator on the same object plays), dice_back (a plate to tint), dice_cover
//   (the grey cover of a die that may not be thrown), avatar_0..avatar_<kAvatarCount-1> (round), silhouette
//   (alias social, social_picture: a stand-in for a social network's picture), emoji_0..emoji_71,
//   timer_ring (alias progress_ring; draw it with radial fill), avatar_frame, circle, arrow (alias
//   dice_arrow; points down), star, crown, coin, lock, close, check, exit, chat, spinner, heart,
//   place_1..place_4 (badges).
// Stretchable pictures are painted for the exact rectangle (rounded corners keep their radius; an Image's
// cornerRadius > 0 overrides the default):
//   panel, panel_dark, button (orange), button_green, button_blue, button_red, button_yellow,
//   button_grey, button_purple, input_field, rounded (white), white, bubble (tail at the lower left),
//   home_lock (a locked home column), prize_first, prize_second, coins_tab, logo / title (a ribbon to put a
//   text on), toggle (a switch showing the isOn of a Toggle on the same object; toggle_on / toggle_off fixed),
//   background_menu (alias menu_background, login_background), background_game (alias game_background).
// An Image with no sprite draws a rectangle of its colour (rounded when cornerRadius > 0).
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/picture.h"

namespace td::art {

inline constexpr int kSeatColourCount = 4;
inline constexpr int kAvatarCount = 12;
inline constexpr int kEmojiPackCount = 6;
inline constexpr int kEmojiPerPack = 12;
inline constexpr int kEmojiCount = kEmojiPackCount * kEmojiPerPack;
inline constexpr int kDiceRollingFrames = 8;

inline constexpr const char* kBoard = "board";
inline constexpr const char* kTile = "tile";
inline constexpr const char* kTileSafe = "tile_safe";
inline constexpr const char* kPawnHighlight = "pawn_highlight";
inline constexpr const char* kDiceRolling = "dice_rolling";
inline constexpr const char* kTimerRing = "timer_ring";
inline constexpr const char* kCircle = "circle";
inline constexpr const char* kArrow = "arrow";
inline constexpr const char* kStar = "star";
inline constexpr const char* kCrown = "crown";
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kLock = "lock";
inline constexpr const char* kClose = "close";
inline constexpr const char* kCheck = "check";
inline constexpr const char* kExit = "exit";
inline constexpr const char* kChat = "chat";
inline constexpr const char* kSpinner = "spinner";
inline constexpr const char* kHeart = "heart";
inline constexpr const char* kPanel = "panel";
inline constexpr const char* kPanelDark = "panel_dark";
inline constexpr const char* kButton = "button";
inline constexpr const char* kButtonGreen = "button_green";
inline constexpr const char* kButtonBlue = "button_blue";
inline constexpr const char* kButtonRed = "button_red";
inline constexpr const char* kButtonYellow = "button_yellow";
inline constexpr const char* kButtonGrey = "button_grey";
inline constexpr const char* kButtonPurple = "button_purple";
inline constexpr const char* kRounded = "rounded";
inline constexpr const char* kWhite = "white";
inline constexpr const char* kBubble = "bubble";
inline constexpr const char* kBackgroundMenu = "background_menu";
inline constexpr const char* kBackgroundGame = "background_game";
inline constexpr const char* kDiceBack = "dice_back";
inline constexpr const char* kDiceCover = "dice_cover";
inline constexpr const char* kSilhouette = "silhouette";
inline constexpr const char* kAvatarFrame = "avatar_frame";
inline constexpr const char* kInputField = "input_field";
inline constexpr const char* kHomeLock = "home_lock";
inline constexpr const char* kPrizeFirst = "prize_first";
inline constexpr const char* kPrizeSecond = "prize_second";
inline constexpr const char* kCoinsTab = "coins_tab";
inline constexpr const char* kLogo = "logo";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kToggle = "toggle";
inline constexpr const char* kToggleOn = "toggle_on";
inline constexpr const char* kToggleOff = "toggle_off";

// "red", "green", "yellow", "blue"; colour taken modulo 4.
std::string_view colourName(int colour);
// The seat colour as drawn on the board (a tint for panels, timers and highlights).
Color seatColor(int colour);

std::string pawnName(int colour);        // "pawn_red"
std::string pawnPairName(int colour);    // "pawn_red_pair"
std::string tintablePawnName(int n);     // "pawn_0".."pawn_3"
std::string tintablePawnPairName(int n); // "pawn_joint_0".."pawn_joint_3"
std::string tileName(int colour);        // "tile_red"; a negative colour gives the plain "tile"
std::string diceFaceName(int value);     // "dice_1".."dice_6" (clamped)
std::string avatarName(int index);       // "avatar_0".. (taken modulo kAvatarCount)
std::string emojiName(int index);        // "emoji_0".."emoji_71" (clamped)
std::string placeBadgeName(int place);   // "place_1".."place_4" (clamped)

// The same as Pictures.
Picture picture(std::string_view name);
Picture pawnPicture(int colour);
Picture pawnPairPicture(int colour);
Picture diceFacePicture(int value);
Picture avatarPicture(int index);
Picture emojiPicture(int index);
Picture placeBadgePicture(int place);

// The name an alias stands for ("dice_roll" -> "dice_rolling"); other names unchanged.
std::string_view canonicalName(std::string_view name);
// Whether the art library paints `name` (downloaded pictures carry their own pixels and need no name).
bool isKnownPicture(std::string_view name);

}  // namespace td::art
