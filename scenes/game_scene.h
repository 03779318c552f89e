// The match scene "GameScene": the board (squares, pawns, dice, the board controller on "GameSpecific")
// and, around it, the match's own objects — avatar panels with timers, bubbles, prize badges, TIP button,
// result window and chat window — with the turn manager GameGUIController on "GameGUI" (match_hud.h).
// The per-position arrays of the turn manager get the board's dice and pawns of each screen position, and
// its board link is wired to the board's pawn, die and controller components. A match starts from what
// matchmaking left in GameManager (opponent slots, bot plan, first player, stake, mode, type).
//
// Layout: a 720 x 1280 portrait canvas, origin at its centre, y up; the board in the middle, panels in the
// four corners (screen position 0 bottom left, 1 top left, 2 top right, 3 bottom right).
#pragma once

#include <string>

namespace td {

class App;
class GameGUIController;

inline constexpr const char* kGameSceneName = "GameScene";

// Makes the match scene's objects in `app` (the scene builder).
void buildGameScene(App& app);
// Registers buildGameScene as the builder of "GameScene" for every App.
void registerGameScene();

// The turn manager of `app`'s match scene, or null when none is loaded.
GameGUIController* findGameGui(App& app);
// The board of `app`'s match scene as text, seat by player index (every pawn's position and joint, and
// which seats may enter home); empty when no match scene is loaded.
std::string gameBoardText(App& app);
// True while a die of the board rolls or a pawn move animates.
bool gameBoardBusy(App& app);

}  // namespace td
