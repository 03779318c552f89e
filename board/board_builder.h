// buildBoard: makes the scene objects of the match board under `parent` — the object "GameSpecific" with the
// board controller, its child "Canvas" (whose x scale is pixels per reference unit), the board (the picture,
// 76 squares, 16 pawns, 4 home-lock markers), the scaler that sets the board's width, and the four dice. The
// match scene builder calls it and hands the returned objects to the turn manager's per-position arrays.
//
// Layout, in reference units of the 720 x 1280 canvas: the board is kBoardSize (690) units wide and is fitted
// to the scaler's width (700 by default) when the controller starts. Screen position p uses board corner p
// (0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right) and its die sits outside the board next to that
// corner. Pictures are named art ("board", "square", "pawn_p", "pawn_joint_p", "pawn_highlight", "home_lock",
// "dice_1".."dice_6", "dice_roll", "dice_arrow", "dice_cover"); sounds are named clips ("pawn_step_1",
// "pawn_step_2", "pawn_killed", "pawn_home", "dice_roll").
//
// The picture object `picture` is what the turn manager turns for its colour draw (ludoBoard): the squares and
// pawns do not turn with it, so the local player's corner stays at the bottom.
#pragma once

#include <array>
#include <vector>

#include "board/board_layout.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class LudoGameController;

struct BoardOptions {
  bool listenToRoomEvents = true;  // the controller listens to the room itself (see LudoGameController)
  float boardWidth = 700;          // width the board takes on the canvas
  float canvasScale = 1;           // pixels per reference unit
  float cameraPixelWidth = 720;    // the screen's width in pixels
  float diceRollSeconds = 0.6f;    // length of the rolling animation
  Ref<SceneObject> gameGui;        // the turn manager's object, when it exists already
};

struct BoardObjects {
  SceneObject* gameSpecific = nullptr;
  LudoGameController* controller = nullptr;
  SceneObject* canvas = nullptr;
  SceneObject* board = nullptr;    // parent of squares and pawns
  SceneObject* picture = nullptr;  // the board picture (ludoBoard of the turn manager)
  SceneObject* scaler = nullptr;
  std::vector<SceneObject*> squares;                             // by square id
  std::array<std::vector<SceneObject*>, board::kCorners> pawns;  // by screen position, pawn index order
  std::array<std::vector<SceneObject*>, board::kCorners> pawnTops, pawnTopsMultiple;  // pictures to tint
  std::array<SceneObject*, board::kCorners> dice{};
  std::array<SceneObject*, board::kCorners> diceBackgrounds{};  // the die body, to tint
  std::array<SceneObject*, board::kCorners> homeLocks{};        // hidden until the turn manager shows them
};

BoardObjects buildBoard(SceneObject& parent, const BoardOptions& options = {});

}  // namespace td
