// Names of the generated sound clips, for AudioSource::clip. Also known: dice_roll, my_turn, opponent_turn,
// player_join, player_left, timer_warning, pawn_killed, pawn_home, pawn_step_1, pawn_step_2 (the names the
// scene builders use). Every other name plays a short neutral blip and is logged once, so a misspelt clip is
// heard and found.
#pragma once

namespace td::sound {

inline constexpr const char* kDice = "dice";          // the die tumbles
inline constexpr const char* kStep = "step";          // a pawn hops one square
inline constexpr const char* kKill = "kill";          // a pawn is sent back to its base
inline constexpr const char* kHome = "home";          // a pawn reaches its home
inline constexpr const char* kTurn = "turn";          // the local player's turn starts
inline constexpr const char* kWarning = "warning";    // the turn timer runs low
inline constexpr const char* kClick = "click";        // a button
inline constexpr const char* kWin = "win";            // a fanfare
inline constexpr const char* kLose = "lose";
inline constexpr const char* kJoin = "join";          // a player joins the room
inline constexpr const char* kLeft = "left";          // a player leaves
inline constexpr const char* kCoins = "coins";        // coins paid
inline constexpr const char* kMessage = "message";    // a chat bubble
inline constexpr const char* kSpin = "spin";          // the fortune wheel ticks
inline constexpr const char* kError = "error";

}  // namespace td::sound
