// Names of the generated pictures, for scene builders: an Image shows one by `namedPicture(name)` (or the
// Picture helpers below), and the renderer paints it at the size it is drawn. Seat colours are numbered as the
// board's corners clockwise from the top left: 0 red, 1 green, 2 yellow, 3 blue.
//
// Fixed pictures keep their look whatever rectangle they are drawn in (give them their natural aspect):
//   board (square, see board_layout.h), tile / tile_<colour> / tile_safe (square), pawn_<colour> (square, the
//   pin stands on the lower edge), pawn_<colour>_pair (two pins: a joint), pawn_highlight (ring around a
//   movable pawn), dice_1..dice_6 and dice_rolling (square; dice_rolling animates while an Animator on the same
//   object plays), avatar_0..avatar_<kAvatarCount-1> (round, square picture), emoji_0..emoji_71 (square),
//   timer_ring (a ring to draw with radial fill), circle, arrow (points down), star, crown, coin, lock, close,
//   check, exit, chat, spinner, place_1..place_4 (badges), heart.
// Stretchable pictures are painted for the exact rectangle (rounded corners keep their radius):
//   panel, panel_dark, button (light, to tint), button_green, button_blue, button_red, button_yellow,
//   button_grey, button_purple, rounded (white; radius from Image::cornerRadius), white, bubble (speech
//   bubble, tail at the lower left), background_menu, background_game.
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

// "red", "green", "yellow", "blue"; colour taken modulo 4.
std::string_view colourName(int colour);
// The seat colour as drawn on the board (a tint for panels, timers and highlights).
Color seatColor(int colour);

std::string pawnName(int colour);        // "pawn_red"
std::string pawnPairName(int colour);    // "pawn_red_pair"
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

// Whether the art library paints `name` (downloaded pictures carry their own pixels and need no name).
bool isKnownPicture(std::string_view name);

}  // namespace td::art
