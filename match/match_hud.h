// The match's own scene objects around the board: the four avatar panels with their timer displays, crowns,
// place badges and left markers, the speech bubbles, the tap areas, the prize badges, the TIP button and
// panel, the result window and the chat window — and the GameGUIController that holds them, wired.
//
// The board (squares, pawns, dice, the board controller) is not made here: the caller hands in the dice and
// the pawn groups of the four screen positions, which the scene builder takes from the board, and a test
// from a few plain objects. Screen positions go round the board: 0 bottom left (always the local player),
// 1 top left, 2 top right, 3 bottom right.
#pragma once

#include <array>
#include <vector>

#include "match/game_gui_controller.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class ChatWindowController;
class GameFinishWindowController;
class LeaveConfirmDialog;
class MatchNote;

struct MatchHudParts {
  std::array<Ref<SceneObject>, 4> dice;              // the die of each screen position
  std::array<ObjectGroup, 4> pawns;                  // the four pawns of each screen position
  std::array<ObjectGroup, 4> pawnColors;             // pictures tinted with the position's colour
  std::array<ObjectGroup, 4> pawnMultiples;          // joint pictures, tinted too
  std::array<Ref<SceneObject>, 4> diceBackgrounds;   // tinted die bodies; the HUD makes its own when empty
  std::array<Ref<SceneObject>, 4> homeLocks;         // lock markers of the home stretches
  Ref<SceneObject> board;                            // turned by the colour draw
};

struct MatchHud {
  GameGUIController* gui = nullptr;
  ChatWindowController* chat = nullptr;
  GameFinishWindowController* finishWindow = nullptr;
  SceneObject* root = nullptr;
  SceneObject* chatButton = nullptr;  // its Button opens and closes the chat window
  SceneObject* leaveButton = nullptr;   // asks through leaveConfirm while the local player still plays
  LeaveConfirmDialog* leaveConfirm = nullptr;
  MatchNote* note = nullptr;
  SceneObject* tipButton = nullptr;
  SceneObject* finishLeaveButton = nullptr;
};

// Builds the objects under `parent` (a root "GameGUI" made there) and the GameGUIController on it. The
// controller's Awake runs at once (room listener), its Start in the next frame (the match set-up).
MatchHud buildMatchHud(SceneObject& parent, const MatchHudParts& parts);

}  // namespace td
