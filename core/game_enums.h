// The enumerations shared by the whole game: the rule variant and the table kind of a match, and the place
// from which an ad is asked for. Their numeric values travel in room properties and events, so they are fixed.
#pragma once

namespace td {

// Rule variant of a match.
enum class MyGameMode : int {
  Classic = 0,  // plain rules: lone pawns are captured, every pawn must reach home
  Master = 1,   // joints block the way, every opponent pawn on the square is captured, home needs a capture
  Quick = 2,    // home needs a capture; the first pawn home ends the match for its seat
};

// Table kind.
enum class MyGameType : int {
  TwoPlayer = 0,   // public table of two seats
  FourPlayer = 1,  // public table of four seats
  Private = 2,     // private room reached by its eight-digit code
};

// Where an ad is asked for; each place has its own on/off switch in the advertising controller.
enum class AdLocation : int {
  GameStart = 0,
  GameOver = 1,
  LevelComplete = 2,
  Pause = 3,
  FriendsWindow = 4,
  GameFinishWindow = 5,
  StoreWindow = 6,
  GamePropertiesWindow = 7,
  LeaderboardsWindow = 8,
};

}  // namespace td
