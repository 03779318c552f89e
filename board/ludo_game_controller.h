// LudoGameController: the board controller of a running match, the component on the scene object
// "GameSpecific". It owns the board state (board/board_state.h) that the pawns and squares show, and runs the
// board side of a turn on this device: after every throw it decides — the local player's and every bot's —
// it finds the pawns of the seat on turn that may move, moves at once when there is only one choice, lets a
// bot choose (after its planned think time) or waits for the local player's tap, applies the rule of sixes and
// ends a turn that has no move. It applies the throws and moves other devices send (events 50 and 51), and it
// is the board's IMiniGame for the turn manager (GameManager::miniGame).
//
// Bots run on every device alike from the shared plan: every bot delay and die value is read at position
// (botCounter + 1) mod n of GameManager::botDelays / botDiceValues (n = the number of delays), and botCounter
// grows by one with each delay waited, so devices that apply the same events in the same order agree. When
// the turn manager deals the dice (ITurnManager::drawThrow, the match's fair dice), a bot's die value comes
// from there instead of the plan; its delays still come from the plan.
//
// Turn continuation happens once per move, when every pawn of the move has arrived (moveArrived), whatever
// the order of a joint's two completions: on the device that decides the move (the local player's move while
// its throw is still current, or a bot's move in its turn) another throw is enabled or the turn is handed on
// 1.0 s later; elsewhere the turn timer is only restarted. A seat that finishes calls the turn manager's
// FinishedGame instead, and nothing else ends that turn.
//
// Received events are checked before they touch the board: a content of the wrong type, too few fields, a
// field that is not a number, a value outside 1..6, a pawn outside 0..3, a player index with no seat, a seat
// whose moves this device decides itself (the local player's or a bot's), or a move the board does not allow
// is logged ("Dropped event ...") and dropped.
//
// Wiring (scene data): the dice by screen position (dice[0] local), the turn manager's object GameGui (its
// ITurnManager component is looked up on each use), the four pawn sets, the board and its scaler, the child
// "Canvas" whose x scale turns reference units into pixels, and the camera's pixel width. The room service is
// the App's RoomService: events 50 and 51 are raised there, and when `listenToRoomEvents` is set (the default)
// the controller also listens to it from Awake to OnDestroy. A turn manager that holds remote events for their
// turn applies them through applyRemoteEvent instead and builds the board with listenToRoomEvents false.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board_snapshot.h"
#include "board/board_state.h"
#include "core/mini_game.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/services/room_service.h"

namespace td {

class GameDiceController;
class ITurnManager;
class LudoPathObjectController;
class LudoPawnController;
class PlayerObject;

class LudoGameController : public Component, public IMiniGame, public RoomServiceListener {
 public:
  explicit LudoGameController(bool listenToRoomEvents = true) : listenToRoomEvents_(listenToRoomEvents) {}

  // --- scene data (layout)
  std::vector<Ref<SceneObject>> dice;                            // the dice by screen position; 0 is the local player's
  Ref<SceneObject> GameGui;                                      // the turn manager's object
  std::vector<Ref<SceneObject>> Pawns1, Pawns2, Pawns3, Pawns4;  // the pawns of screen positions 0..3
  Ref<SceneObject> gameBoard;                                    // the board, parent of squares and pawns
  Ref<SceneObject> gameBoardScaler;                              // a rectangle as wide as the board must be
  float cameraPixelWidth = 720;                                  // the screen's width in pixels

  // --- turn state
  int steps = 5;                              // value of the throw being played; halved while a joint moves
  bool nextShotPossible = false;              // the seat on turn throws again when its move has ended
  int SixStepsCount = 0;                      // sixes in a row in the current turn
  int botCounter = 0;                         // position in the bot plan
  std::vector<LudoPawnController*> botPawns;  // the movable pawns of the current throw, in pawn-array order

  // --- lifecycle
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // --- IMiniGame
  void setMyTurn() override;
  void setOpponentTurn() override;
  void CheckShot() override;  // not supported by this board: logs an error
  void BotTurn(bool first) override;
  const Lifetime& lifetime() const override { return Component::lifetime(); }

  // --- a turn
  // A die's face is shown: the pawns of the seat on turn are tested for `steps`. `player` is not used.
  void HighlightPawnsToMove(int player, int steps);
  void Unhighlight();
  // A bot's move, after its think time when `delay` is set. Without a delay the move is made at once, so the
  // controller then calls MakeMovePC itself instead of starting a routine that would not wait.
  Routine movePawn(LudoPawnController* pawn, bool delay);
  void sendFinishTurnWithDelay();
  // The delayed bot throw: the die of the seat on turn throws the next planned value.
  void RollDiceWithDelay();

  // --- received events
  // Room listener: logs "Received event Ludo: " + code and applies 50 and 51.
  void OnEvent(uint8_t code, const EventContent& content, int sender);
  void onEvent(uint8_t code, const EventContent& content, int senderId) override { OnEvent(code, content, senderId); }
  // A throw (50) or move (51) of another device released by the turn manager; as OnEvent.
  void applyRemoteEvent(uint8_t code, const EventContent& content) { OnEvent(code, content, -1); }

  // --- the board
  board::Board& board();
  // Pawns' seats as player indices, for comparing devices.
  board::BoardSnapshot snapshot();
  // A die is rolling or a pawn is still moving on screen.
  bool busy() const;
  ITurnManager* gUIController() const;
  LudoPawnController* pawnAt(board::PawnId id) const;
  LudoPathObjectController* squareById(int square) const;
  // Board side (corner) of a seat's pawns; -1 when the seat has none.
  int sideOfSeat(int playerIndex) const;
  PlayerObject* seatOf(const LudoPawnController& pawn) const;

  // --- used by the pawns
  // Begins the move of `pawn` by `throwValue` on the board and draws it; false when the board refuses it.
  bool startMove(LudoPawnController& pawn, int throwValue, bool local);
  // One pawn's last step has ended.
  void moveArrived(LudoPawnController& pawn);
  // Sends `pawn` (and its partner) back to base and draws it.
  void sendBack(LudoPawnController& pawn);
  // The home-lock flag follows GameManager::needToKillOpponentToEnterHome (set by the turn manager).
  void syncRules();

 private:
  struct ActiveMove {
    board::PawnId mover;
    std::vector<LudoPawnController*> pawns;  // every moving pawn
    int pending = 0;                         // of them, still walking
    bool local = false;                      // the local player's move (MakeMove)
    int seat = -1;                           // player index of the moving seat
  };

  Routine fitBoard();
  void buildBoardState();
  void resolve(const ActiveMove& move);
  GameDiceController* diceOf(const std::shared_ptr<PlayerObject>& seat) const;
  float botDelay();
  int botDiceValue();
  void dropped(uint8_t code, const EventContent& content, const std::string& why);

  bool listenToRoomEvents_ = true;
  RoomService* listeningTo_ = nullptr;
  std::unique_ptr<board::Board> board_;
  std::shared_ptr<board::BoardLayout> layout_;
  std::array<std::array<LudoPawnController*, board::kPawnsPerSide>, board::kCorners> pawns_{};
  std::vector<LudoPathObjectController*> squares_;
  std::vector<ActiveMove> moves_;
  // The controller of each of `dice`, beside the object it was found on (busy()).
  mutable std::vector<std::pair<Ref<SceneObject>, Ref<GameDiceController>>> diceControllers_;
};

}  // namespace td
