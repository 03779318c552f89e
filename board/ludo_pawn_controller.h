// LudoPawnController: one pawn of the match board, a component on the pawn's scene object (which also carries
// the pawn's Button and an AudioSource). The pawn's logical state — position on its path, joint partner,
// main flag — lives in the board state of LudoGameController (board/board_state.h), shared with the rules;
// this component is its face on screen: it answers legality for its seat's throws (marking itself), starts
// moves (the local player's tap, an automatic or bot move, a move received from another device), animates
// them step by step through the App's TweenEngine and timed routines, and draws what an arrival did.
//
// A move: MakeMove / MakeMovePC begin it on the board at once (positions set, pawns off their square), then
// one timed step per square (singlePathSpeed = 0.13 s each; 0.25 s from or to the base) runs; the last step's
// tween calls MoveFinished. When every pawn of the move has arrived — one pawn, or both pawns of a joint, in
// whichever order their completions come — the board controller applies the arrival once (captures, joints,
// finishing) and continues the turn exactly once (LudoGameController::moveArrived).
//
// Scene data: sounds, top pictures, the seat's die, the highlight marker, the path of squares, the corner
// (board side) and the pawn index. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "board/pawn_id.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/scheduler.h"

namespace td {

class Button;
class GameDiceController;
class LudoGameController;
struct RectTransform;

class LudoPawnController : public Component {
 public:
  // --- scene data
  std::string killedPawnSound = "pawn_killed";  // played when the pawn is sent back to its base
  std::string inHomeSound = "pawn_home";        // played when the pawn stops on its home square
  Ref<SceneObject> pawnTop;                     // top picture of a pawn on its own
  Ref<SceneObject> pawnTopMultiple;             // shown instead while the pawn is in a joint
  Ref<SceneObject> dice;                        // the seat's die
  Ref<SceneObject> highlight;                   // shown while the pawn may be moved
  std::vector<SceneObject*> path;               // squares of the pawn's route, start square first, home last
  float singlePathSpeed = 0.13f;                // seconds per step
  float MoveToStartPositionSpeed = 0.25f;       // seconds from the base to the start square and back
  int index = 0;                                // position in the seat's pawn array (0..3)
  int corner = 0;                               // board corner (= screen position) whose route and base it uses
  std::vector<std::string> sound = {"pawn_step_1", "pawn_step_2"};  // step sounds, played in turn

  // --- taken at start
  GameDiceController* diceController = nullptr;
  LudoGameController* ludoController = nullptr;
  RectTransform* rect = nullptr;
  Vec3 initScale{1, 1, 1};
  Vec2 initPosition{};
  bool canMakeJoint = false;  // the mode's rules have joints (board/rule_variant.h)

  // --- device state
  bool myTurn = false;         // the pawn's last move was the local player's
  int playerIndex = -1;        // the seat's player index, set by the turn manager; -1 for a corner nobody sits in
  int currentAudioSource = 0;  // step sounds played so far

  // --- state read from the board
  int currentPosition() const;  // index into `path`; -1 in the base
  bool isOnBoard() const { return currentPosition() >= 0; }
  LudoPawnController* pawnInJoint() const;  // the joint partner, or null
  bool mainInJoint() const;
  board::PawnId id() const { return {corner, index}; }

  void Start() override;

  void setPlayerIndex(int i) { playerIndex = i; }

  // --- legality and choice
  // Whether the pawn may move by `steps`; marks it (Highlight(true)) when it may. Logs "blockade" when a
  // joint is in the way.
  bool CheckIfCanMove(int steps);
  // The button is tappable and the marker shown only for `active` on a human seat's turn.
  void Highlight(bool active);
  int GetMoveScore(int steps) const;

  // --- moves
  // The local player moves this pawn (its tap, or an automatic move): sends event 51 and moves.
  void MakeMove();
  // The same move for another seat (a received event 51) or a bot: nothing is sent, the marks stay.
  void MakeMovePC();
  // Back to the base (a capture, or the seat leaving the match): the pawn, and its joint partner with it,
  // leave the board at once and jump home in 0.25 s. `callEnd` has no effect; the pawn is always taken off
  // its square (`removePawn`).
  void GoToInitPosition(bool callEnd, bool removePawn);

  // --- animation
  // One animated step: enlarge, wait delay x singlePathSpeed, play a step sound, tween from -> to over
  // `time`; the last step of a move ends in MoveFinished. beginStep starts it (a step without delay is
  // taken at once, without a routine); MoveDelayed is the routine of a delayed step.
  void beginStep(int delay, Vec2 from, Vec2 to, float time, bool last, bool playSound);
  Routine MoveDelayed(int delay, Vec2 from, Vec2 to, float time, bool last, bool playSound);
  void UpdatePosition(Vec2 pos);
  void resetScale();
  // The last step has ended.
  void MoveFinished();
  // Lays out the first `count` pawns of the square path[position] side by side, the local player's on top.
  void RepositionPawns(int count, int position);
  // Waits 1.0 s, then asks the turn manager to hand the turn on.
  Routine CheckTurnDelay();

  // Draw a move the board has already begun (positions set): the jump from the base to the start square,
  // and the walk of the last `steps` squares up to the current position.
  void GoToStartPosition();
  void MoveBySteps(int steps);

  // --- used by the board controller
  // Draws the pawn's way back to its base from the path entry `from` (the board has already sent it).
  void animateBackToBase(int from, bool playSound);
  // Top pictures of a single pawn (false) or of a pawn in a joint (true).
  void showJointTop(bool inJoint);
  void playHomeSound() { playSound(inHomeSound); }

 private:
  Button* button_ = nullptr;
  std::vector<RoutineId> walk_;  // step routines of the pawn's current walk
  void playStepSound();
  void enlarge();
  void tweenStep(Vec2 from, Vec2 to, float time, bool last, bool playSound);
  void playSound(const std::string& clip);
  Vec2 squarePos(int position) const;
};

}  // namespace td
