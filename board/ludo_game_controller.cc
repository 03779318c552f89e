/*
 * Connects the rules' board with the scene and drives a turn on it. A shown throw enters at
 * HighlightPawnsToMove, which applies the six rule and plays a forced move, lets a bot or a person
 * choose, or ends the turn. startMove changes the rules' board first and then starts the walks,
 * moveArrived waits for the last walking pawn, and resolve lands the move, shows its consequences
 * and continues the turn. OnEvent feeds other players' throws and moves into the same animations.
 * The turn state shared between these steps is steps, SixStepsCount, nextShotPossible and moves_.
 */
#include "board/ludo_game_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "board/board_geometry.h"
#include "board/game_dice_controller.h"
#include "board/ludo_path_object_controller.h"
#include "board/ludo_pawn_controller.h"
#include "board/turn_manager.h"
#include "core/game_manager.h"
#include "core/player_object.h"
#include "match/match_events.h"
#include "platform/engine/app.h"

namespace td {

using board::PawnId;

// ------------------------------------------------------------------ lifecycle

void LudoGameController::Awake() {
  GameManager::Instance().miniGame = Ref<IMiniGame>(this);
  if (listenToRoomEvents_)
    if (RoomService* room = app().get<RoomService>()) {
      room->addListener(this);
      listeningTo_ = room;
    }
}

void LudoGameController::Start() {
  // The board may exist already, because board() and Unhighlight build it on first use.
  if (!board_) buildBoardState();
  StartCoroutine(fitBoard());
}

void LudoGameController::OnDestroy() {
  // Only the service we registered with, and only while the App still holds it.
  if (listeningTo_ && app().get<RoomService>() == listeningTo_) listeningTo_->removeListener(this);
  listeningTo_ = nullptr;
}

Routine LudoGameController::fitBoard() {
  co_await NextFrame{};
  SceneObject* boardObject = gameBoard.get();
  SceneObject* scaler = gameBoardScaler.get();
  // The width is a divisor below, so a board without width is refused here.
  if (!boardObject || !scaler || boardObject->rect().size.x <= 0) {
    app().log().error("The board cannot be fitted: no board or scaler");
    co_return;
  }
  const float scalerWidth = scaler->rect().size.x;
  const float s = scalerWidth / boardObject->rect().size.x;
  RectTransform& r = boardObject->rect();
  r.scale.x = s;
  r.scale.y = s;
  app().log().info(fmt::format("SCALE: {} - {}", scalerWidth, s));
  app().log().info(fmt::format("Width: {} - {}", scalerWidth, cameraPixelWidth));
  const SceneObject* canvas = gameObject().Find("Canvas");
  const float w = scalerWidth * (canvas ? canvas->rect().scale.x : 1.0f);
  // The second step shrinks the board if it is wider than the camera. A board 300 wide in a scaler
  // 600 wide gets scale 2; with a canvas scale of 2 it covers 1200 pixels, so a camera of 900
  // gives k = 0.75 and a final scale of 1.5.
  if (w > cameraPixelWidth) {
    const float k = cameraPixelWidth / w;
    app().log().info(fmt::format("SS: {}", k));
    r.scale.x *= k;
    r.scale.y *= k;
  }
}

// ------------------------------------------------------------------ the board

void LudoGameController::buildBoardState() {
  // Reads pawns, squares and layout from the scene and then creates the rules' board from them.
  // The scene's layout is used as a whole or not at all: one missing square or route makes the
  // standard layout take over.
  pawns_ = {};
  const std::vector<Ref<SceneObject>>* sets[board::kCorners] = {&Pawns1, &Pawns2, &Pawns3, &Pawns4};
  for (auto* set : sets)
    for (const Ref<SceneObject>& object : *set)
      if (auto* pawn = componentOf<LudoPawnController>(object)) {
        // Corner and index become array positions below, so a pawn outside the ranges is left out
        // of the board.
        if (pawn->corner < 0 || pawn->corner >= board::kCorners || pawn->index < 0 ||
            pawn->index >= board::kPawnsPerSide) {
          app().log().error("Pawn '" + object->name() + "' names no place on the board");
          continue;
        }
        pawns_[pawn->corner][pawn->index] = pawn;
        pawn->ludoController = this;
      }
  squares_.clear();
  if (SceneObject* b = gameBoard.get())
    for (auto* square : b->GetComponentsInChildren<LudoPathObjectController>(true)) {
      if (square->squareId < 0) continue;
      // The vector grows to the highest id found and gaps stay null: ids 0 and 5 alone give six
      // entries with four nulls between them.
      if (square->squareId >= static_cast<int>(squares_.size())) squares_.resize(square->squareId + 1, nullptr);
      squares_[square->squareId] = square;
    }

  // The rules' layout is the scene's: the routes of the pawns and the protection of their squares.
  auto layout = std::make_shared<board::BoardLayout>(board::standardLayout());
  bool fromScene = !squares_.empty();
  if (fromScene) {
    layout->isProtected.assign(squares_.size(), false);
    for (size_t i = 0; i < squares_.size(); ++i) layout->isProtected[i] = squares_[i] && squares_[i]->isProtectedPlace;
    for (int c = 0; c < board::kCorners && fromScene; ++c) {
      // Pawn 0 stands for its corner: its path becomes the route of all pawns of that side.
      const LudoPawnController* pawn = pawns_[c][0];
      if (!pawn || static_cast<int>(pawn->path.size()) != board::kPathLength) {
        fromScene = false;
        break;
      }
      for (int k = 0; k < board::kPathLength; ++k) {
        const auto* square = pawn->path[k] ? pawn->path[k]->GetComponent<LudoPathObjectController>() : nullptr;
        if (!square) {
          // The break leaves only the inner loop; the cleared flag is also what stops the loop
          // over the corners.
          fromScene = false;
          break;
        }
        layout->paths[c][k] = square->squareId;
      }
    }
    std::string why;
    if (fromScene && !layout->is_ok(&why)) {
      app().log().error("The board's squares do not make a board (" + why + "); the standard layout is used");
      fromScene = false;
    }
  }
  // A new copy is needed, because a scene layout given up halfway has already had some of its
  // entries overwritten.
  if (!fromScene) layout = std::make_shared<board::BoardLayout>(board::standardLayout());
  layout_ = layout;
  // Side numbers equal corner numbers on this board, which is why a pawn's corner serves as its
  // side throughout this class.
  board_ = std::make_unique<board::Board>(GameManager::Instance().mode, std::vector<int>{0, 1, 2, 3}, layout_);
  // The new board starts with the variant's home lock, which the match's own setting replaces
  // here.
  syncRules();
}

board::Board& LudoGameController::board() {
  if (!board_) buildBoardState();
  return *board_;
}

// Called again before throws and moves are checked, so a setting changed after the board was built
// still counts.
void LudoGameController::syncRules() {
  if (board_) board_->setHomeLock(GameManager::Instance().needToKillOpponentToEnterHome);
}

// Null both for an id outside the board and for a place where the scene has no pawn.
LudoPawnController* LudoGameController::pawnAt(PawnId id) const {
  if (id.side < 0 || id.side >= board::kCorners || id.pawn < 0 || id.pawn >= board::kPawnsPerSide) return nullptr;
  return pawns_[id.side][id.pawn];
}

LudoPathObjectController* LudoGameController::squareById(int square) const {
  return square >= 0 && square < static_cast<int>(squares_.size()) ? squares_[square] : nullptr;
}

ITurnManager* LudoGameController::gUIController() const {
  SceneObject* gui = GameGui.get();
  return gui ? gui->GetComponent<ITurnManager>() : nullptr;
}

// Seat numbers and side numbers can differ, so the side is read from the seat's first pawn that
// has a controller. The result is -1 for an unknown or empty seat and for one without pawns.
int LudoGameController::sideOfSeat(int playerIndex) const {
  const auto& seats = GameManager::Instance().playerObjects;
  if (playerIndex < 0 || playerIndex >= static_cast<int>(seats.size()) || !seats[playerIndex]) return -1;
  for (const Ref<SceneObject>& object : seats[playerIndex]->pawns)
    if (auto* pawn = componentOf<LudoPawnController>(object)) return pawn->corner;
  return -1;
}

PlayerObject* LudoGameController::seatOf(const LudoPawnController& pawn) const {
  const auto& seats = GameManager::Instance().playerObjects;
  if (pawn.playerIndex < 0 || pawn.playerIndex >= static_cast<int>(seats.size())) return nullptr;
  return seats[pawn.playerIndex].get();
}

board::BoardSnapshot LudoGameController::snapshot() {
  std::vector<int> sides;
  const int seats = static_cast<int>(GameManager::Instance().playerObjects.size());
  for (int i = 0; i < seats; ++i) {
    const int side = sideOfSeat(i);
    if (side < 0) {
      app().log().error(fmt::format("Seat {} has no pawns on the board", i));
      // Stops instead of skipping, because the position in the list is the seat number: leaving
      // out seat 1 would record seat 2's pawns as seat 1. If seat 0 already fails, the list is
      // empty and the board's snapshot covers all sides in order.
      break;
    }
    sides.push_back(side);
  }
  return board().snapshot(sides);
}

// True while a move is unresolved, a pawn is tweening or a die is rolling. The tween check is
// needed besides moves_, since a pawn sent back to base belongs to no move.
bool LudoGameController::busy() const {
  if (!moves_.empty()) return true;
  const TweenEngine& tweens = app().tweens();
  if (tweens.count() > 0)  // else no pawn is tweening, without asking for each
    for (const auto& side : pawns_)
      for (const LudoPawnController* pawn : side)
        if (pawn && tweens.isTweening(*pawn)) return true;
  // Each die's controller is looked up once per die object, not at every call: busy() is asked for every
  // remote event and every frame that waits for the board.
  diceControllers_.resize(dice.size());
  for (size_t i = 0; i < dice.size(); ++i) {
    auto& [object, controller] = diceControllers_[i];
    // The cached controller is replaced when the list holds a different die object at this place.
    if (!(object == dice[i])) {
      object = dice[i];
      controller = componentOf<GameDiceController>(dice[i]);
    }
    if (GameDiceController* die = controller.get(); die && die->rolling()) return true;
  }
  return false;
}

GameDiceController* LudoGameController::diceOf(const std::shared_ptr<PlayerObject>& seat) const {
  return seat ? componentOf<GameDiceController>(seat->dice) : nullptr;
}

// ------------------------------------------------------------------ IMiniGame

void LudoGameController::setMyTurn() {
  // A new turn starts counting sixes from zero; an extra throw within the turn goes through
  // EnableShot and keeps the count.
  SixStepsCount = 0;
  GameManager::Instance().diceShot = false;
  if (auto* die = dice.empty() ? nullptr : componentOf<GameDiceController>(dice[0])) die->EnableShot();
}

void LudoGameController::setOpponentTurn() {
  SixStepsCount = 0;
  GameManager::Instance().diceShot = false;
  if (auto* die = dice.empty() ? nullptr : componentOf<GameDiceController>(dice[0])) die->DisableShot();
  Unhighlight();
}

void LudoGameController::CheckShot() { app().log().error("CheckShot is not supported by this board"); }

void LudoGameController::BotTurn(bool first) {
  // An extra throw passes false, so a row of sixes continues across the bot's throws.
  if (first) SixStepsCount = 0;
  const float delay = botDelay();
  Invoke("RollDiceWithDelay", delay, [this] { RollDiceWithDelay(); });
  // The wait uses the counter before this step and the planned throw uses it afterwards. With
  // botCounter at 0 and at least three delays, the wait is entry 1 and the throw that follows
  // reads entry 2.
  ++botCounter;
}

float LudoGameController::botDelay() {
  const auto& delays = GameManager::Instance().botDelays;
  if (delays.empty()) {
    app().log().error("No bot plan: the bot does not wait");
    return 0;
  }
  // The remainder makes the plan repeat from its start when the counter runs past its end.
  return delays[(botCounter + 1) % delays.size()];
}

int LudoGameController::botDiceValue() {
  const auto& gm = GameManager::Instance();
  if (gm.botDiceValues.empty()) {
    app().log().error("No bot plan: the bot's throw is drawn on this device");
    return app().random().Range(1, 7);
  }
  // The index wraps at the number of delays first, so waits and values go round in the same cycle,
  // and then at the number of values to stay in range. With 10 delays, 4 values and botCounter 8,
  // it is 9 % 10 = 9, then 9 % 4 = 1.
  const size_t n = gm.botDelays.empty() ? gm.botDiceValues.size() : gm.botDelays.size();
  return gm.botDiceValues[((botCounter + 1) % n) % gm.botDiceValues.size()];
}

void LudoGameController::RollDiceWithDelay() {
  auto& gm = GameManager::Instance();
  // The seat is read when the delay has passed, so the die belongs to whoever is on turn at that
  // moment.
  GameDiceController* die = diceOf(gm.currentPlayer);
  if (!die) {
    app().log().error("The bot on turn has no die");
    return;
  }
  // A turn manager that deals the dice gives the bot's throw; else the bot plan's value.
  ITurnManager* turns = gUIController();
  const std::optional<match::DiceThrown> dealt = turns ? turns->drawThrow() : std::nullopt;
  die->RollDiceBot(dealt ? dealt->value : botDiceValue());
}

// ------------------------------------------------------------------ a turn

void LudoGameController::Unhighlight() {
  // The board's pawns as found when the board was built, instead of each pawn object's components again at
  // every move and hand-over.
  if (!board_) buildBoardState();
  for (const auto& side : pawns_)
    for (LudoPawnController* pawn : side)
      if (pawn) pawn->Highlight(false);
}

// Plays out a throw for the seat on turn, bot or person. The six rule comes first, since a
// forfeited throw must not move any pawn; then the movable pawns are collected and choosePawn says
// whether the move is forced, open to choice or impossible.
void LudoGameController::HighlightPawnsToMove(int /*player*/, int throwValue) {
  syncRules();
  botPawns.clear();
  ITurnManager* turns = gUIController();
  if (turns) turns->restartTimer();
  steps = throwValue;

  // The rule takes the sixes so far and returns the new count, which is stored for the next throw
  // of this turn. The extra throw noted here may still be granted later by a capture or a pawn
  // reaching home.
  const board::ThrowRule rule = board::applySixRule(SixStepsCount, throwValue);
  SixStepsCount = rule.sixesInRow;
  nextShotPossible = rule.extraThrow;
  if (rule.forfeit) {
    // The third 6 is not played; the timers keep running until the hand-over.
    if (turns) turns->TurnLost(LostTurn::ThirdSix);
    Invoke("sendFinishTurnWithDelay", 1.0f, [this] { sendFinishTurnWithDelay(); });
    return;
  }

  auto& gm = GameManager::Instance();
  const std::shared_ptr<PlayerObject> seat = gm.currentPlayer;
  if (!seat) {
    app().log().error("A throw with no seat on turn");
    return;
  }
  for (const Ref<SceneObject>& object : seat->pawns)
    if (auto* pawn = componentOf<LudoPawnController>(object); pawn && pawn->CheckIfCanMove(throwValue))
      botPawns.push_back(pawn);

  // All pawns in botPawns belong to one seat, so the first one's corner gives the side. With none
  // movable, side is -1 and choosePawn is not asked.
  const int side = botPawns.empty() ? -1 : botPawns.front()->corner;
  const board::PawnChoice choice = side < 0 ? board::PawnChoice{} : board::choosePawn(board(), side, throwValue);
  LudoPawnController* chosen = choice.pawn < 0 ? nullptr : pawnAt({side, choice.pawn});
  if (!chosen && choice.kind != board::PawnChoice::Kind::None) {
    app().log().error("The chosen pawn is not on the board");
    return;
  }
  switch (choice.kind) {
    case board::PawnChoice::Kind::Joint:
      if (!seat->isBot) {
        chosen->MakeMove();
      } else {
        app().log().info(chosen == botPawns.back() ? "AAA" : "BBB");
        // Bots move through MakeMovePC, as moves received from other devices do, while a person's
        // forced move uses MakeMove.
        chosen->MakeMovePC();  // movePawn without a delay
      }
      break;
    case board::PawnChoice::Kind::Single:
      if (!seat->isBot)
        chosen->MakeMove();
      else
        chosen->MakeMovePC();  // movePawn without a delay
      break;
    case board::PawnChoice::Kind::Scored:
      // A person taps one of the marked pawns.
      if (seat->isBot) StartCoroutine(movePawn(chosen, true));
      break;
    case board::PawnChoice::Kind::None:
      app().log().info("game controller call finish turn");
      // The timers stop here, so they do not run during the second before the turn is handed over.
      if (turns) turns->PauseTimers();
      Invoke("sendFinishTurnWithDelay", 1.0f, [this] { sendFinishTurnWithDelay(); });
      break;
  }
}

Routine LudoGameController::movePawn(LudoPawnController* pawn, bool delay) {
  // The pawn is fetched again after the wait and the move is dropped if it no longer exists.
  Ref<LudoPawnController> keep(pawn);
  if (delay) {
    co_await WaitForSeconds{botDelay()};
    // Counts the wait as used, so the next delay or planned value comes from the following entry.
    ++botCounter;
  }
  if (LudoPawnController* p = keep.get()) p->MakeMovePC();
}

void LudoGameController::sendFinishTurnWithDelay() {
  if (ITurnManager* turns = gUIController()) turns->SendFinishTurn();
}

// ------------------------------------------------------------------ moves

bool LudoGameController::startMove(LudoPawnController& pawn, int throwValue, bool local) {
  syncRules();
  board::Board& b = board();
  const board::MoveStart start = b.beginMove(pawn.id(), throwValue);
  if (!start.ok) {
    app().log().error(fmt::format("Move of pawn {} of seat {} by {} refused: {}", pawn.index, pawn.playerIndex,
                                  throwValue, board::verdictName(start.verdict)));
    return false;
  }
  ActiveMove move;
  move.mover = pawn.id();
  move.local = local;
  move.seat = pawn.playerIndex;
  for (PawnId q : start.pawns)
    if (LudoPawnController* p = pawnAt(q)) move.pawns.push_back(p);
  move.pending = static_cast<int>(move.pawns.size());
  // Recorded before any walk starts, so that moveArrived finds the move however soon a walk ends.
  moves_.push_back(move);
  if (start.from >= 0) {
    // beginMove has already taken the movers off the list, so this counts the pawns left behind:
    // three on the square and one leaving gives 2.
    const int left = static_cast<int>(b.pawnsOn(start.leftSquare).size());
    if (left > 0) pawn.RepositionPawns(left, start.from);
  }
  for (LudoPawnController* p : move.pawns) {
    if (start.from < 0)
      p->GoToStartPosition();
    else
      p->MoveBySteps(start.squares);
  }
  return true;
}

// Called for each pawn that ends its walk. A single pawn brings pending from 1 to 0 and resolves
// at once; a joint goes from 2 to 1 and waits for its second pawn.
void LudoGameController::moveArrived(LudoPawnController& pawn) {
  auto it = std::find_if(moves_.begin(), moves_.end(), [&](const ActiveMove& m) {
    return std::find(m.pawns.begin(), m.pawns.end(), &pawn) != m.pawns.end();
  });
  if (it == moves_.end()) return;  // a walk that was called off
  if (--it->pending > 0) return;   // the joint's other pawn is still walking
  // Copied because the erase invalidates the iterator, and erased before resolving so that the
  // finished move no longer counts as under way while the turn continues.
  const ActiveMove move = *it;
  moves_.erase(it);
  resolve(move);
}

void LudoGameController::sendBack(LudoPawnController& pawn) {
  board::Board& b = board();
  // The path positions are noted before sendToBase resets them, because the way back to base is
  // animated from there.
  std::map<PawnId, int> from;
  from[pawn.id()] = b.pawn(pawn.id()).position;
  if (const int partner = b.pawn(pawn.id()).partner; partner >= 0)
    from[{pawn.corner, partner}] = b.pawn({pawn.corner, partner}).position;
  const std::vector<PawnId> sent = b.sendToBase(pawn.id());
  // Moves of the pawns sent back are forgotten, so a walk that still reports its end finds no
  // entry in moveArrived and is ignored.
  std::erase_if(moves_,
                [&](const ActiveMove& m) { return std::find(sent.begin(), sent.end(), m.mover) != sent.end(); });
  for (PawnId q : sent)
    if (LudoPawnController* p = pawnAt(q)) p->animateBackToBase(from[q], true);
}

// Lands a finished walk on the rules' board and shows the result in a fixed order: joints,
// captures, broken joints, positions on the square, home sounds. Only then does it decide who
// continues. Seats of other people get the same display but no further throw from this device.
void LudoGameController::resolve(const ActiveMove& move) {
  board::Board& b = board();
  auto& gm = GameManager::Instance();
  // The mover is still flagged as moving, so this is its destination and the list there holds only
  // the pawns that arrived earlier.
  const int square = b.squareOf(move.mover);
  std::map<PawnId, int> before;  // where the pawns on the arrival square stood, for the captured ones' logs
  for (PawnId q : b.pawnsOn(square)) before[q] = b.pawn(q).position;

  const board::Arrival a = b.finishMove(move.mover);
  LudoPawnController* handler = pawnAt(a.handler);
  if (!handler) return;
  // Includes pawns captured by this arrival: two standing there and a joint landing gives 4,
  // whatever happens to the two.
  const int count = static_cast<int>(before.size() + a.landed.size());
  app().log().info("Main in joint");
  app().log().info("Pawns count: " + std::to_string(count));
  if (!b.isProtected(a.square)) app().log().info("OTHER PAWNS COUNT: " + std::to_string(count));

  if (a.jointFormed) {
    app().log().info("Joint");
    handler->showJointTop(true);
    if (LudoPawnController* other = pawnAt(a.jointWith)) other->showJointTop(true);
  }
  PlayerObject* seat = seatOf(*handler);
  if (!a.captured.empty()) {
    nextShotPossible = true;
    if (seat) {
      // finishMove has set this on the rules' board; the seat object keeps its own copy, which
      // goes with the lock picture.
      seat->canEnterHome = true;
      if (SceneObject* lock = seat->homeLockObjects.get()) lock->SetActive(false);
    }
    for (PawnId q : a.captured)
      if (LudoPawnController* p = pawnAt(q)) p->animateBackToBase(before.count(q) ? before[q] : -1, true);
  }
  if (a.jointBroken)
    for (PawnId q : a.landed)
      if (LudoPawnController* p = pawnAt(q)) p->showJointTop(false);
  // The count is taken after captures, so pawns sent to base take no room. A handler still in a
  // joint is left as it is.
  if (!b.pawn(a.handler).inJoint()) handler->RepositionPawns(static_cast<int>(b.pawnsOn(a.square).size()), a.position);
  if (a.position == board::kHomeIndex)
    for (PawnId q : a.landed)
      if (LudoPawnController* p = pawnAt(q)) p->playHomeSound();

  // The device that decides this seat's moves counts its finished pawns and continues its turn.
  ITurnManager* turns = gUIController();
  const bool seatIsBot = seat && seat->isBot;
  const bool onTurn = seat && gm.currentPlayer.get() == seat;
  // Bot seats count as decided here even though their moves are not marked local.
  const bool deciding = move.local || seatIsBot;
  if (deciding && a.finished > 0 && seat) {
    for (int i = 0; i < a.finished; ++i) app().log().info("FINISHSSSS");
    seat->finishedPawns += a.finished;
    if (a.seatFinished) {
      if (onTurn && turns)
        turns->FinishedGame();
      else
        app().log().error(fmt::format("Seat {} finished outside its turn", move.seat));
      // A finished seat gets no extra throw, so this returns before the part that continues the
      // turn.
      return;
    }
    // A pawn home earns a throw even when the six rule gave none.
    nextShotPossible = true;
  }
  // A local move continues only if diceShot is set, while a bot's move needs just its seat to be
  // on turn. For another person's move both tests fail and only the timer is restarted.
  const bool continues = onTurn && (move.local ? gm.diceShot : seatIsBot);
  if (!continues) {
    if (turns) turns->restartTimer();
    return;
  }
  if (nextShotPossible) {
    // For a bot, EnableShot schedules the next throw through BotTurn(false); for the local player
    // it makes the die tappable.
    if (GameDiceController* die = diceOf(gm.currentPlayer)) die->EnableShot();
    if (turns) turns->restartTimer();
  } else {
    app().log().info("move finished call finish turn");
    handler->StartCoroutine(handler->CheckTurnDelay());
  }
}

// ------------------------------------------------------------------ received events

void LudoGameController::dropped(uint8_t code, const EventContent& content, const std::string& why) {
  app().log().error(fmt::format("Dropped event {} ({}): {}", code, match::describeContent(content), why));
}

// Checks a received throw or move in full before anything changes, and drops it with a logged
// reason if a check fails. Other event codes are left alone.
void LudoGameController::OnEvent(uint8_t code, const EventContent& content, int /*sender*/) {
  app().log().info("Received event Ludo: " + std::to_string(code));
  if (code != match::kDiceThrown && code != match::kPawnMoved) return;
  auto& gm = GameManager::Instance();
  const int seats = static_cast<int>(gm.playerObjects.size());

  // A seat whose moves this device decides never arrives from another device.
  auto localOrBot = [&](int seatIndex) -> const char* {
    const auto& seat = gm.playerObjects[seatIndex];
    if (!seat) return "the seat is empty";
    if (seat->isBot) return "the seat is a bot's";
    const RoomService* room = app().get<RoomService>();
    // With a room, the seat is compared by the player's nickname; without one, the local seat
    // index decides.
    const bool local = room ? seat->id == room->localPlayer().nickName : seatIndex == gm.myPlayerIndex;
    return local ? "the seat is the local player's" : nullptr;
  };

  if (code == match::kDiceThrown) {
    const auto throwEvent = match::parseDiceThrown(content, seats);
    if (!throwEvent) return dropped(code, content, throwEvent.error);
    if (const char* why = localOrBot(throwEvent->playerIndex)) return dropped(code, content, why);
    GameDiceController* die = diceOf(gm.playerObjects[throwEvent->playerIndex]);
    if (!die) return dropped(code, content, "the seat has no die");
    if (ITurnManager* turns = gUIController()) turns->PauseTimers();
    steps = throwEvent->value;
    // Only the animation runs here: SetDiceValue does not look for movable pawns on another
    // person's die, whose move arrives as its own event.
    die->RollDiceStart(throwEvent->value);
    return;
  }

  const auto move = match::parsePawnMoved(content, seats);
  if (!move) return dropped(code, content, move.error);
  if (const char* why = localOrBot(move->playerIndex)) return dropped(code, content, why);
  const auto& seat = gm.playerObjects[move->playerIndex];
  if (move->pawnIndex >= static_cast<int>(seat->pawns.size()))
    return dropped(code, content, "the seat has no such pawn");
  LudoPawnController* pawn = componentOf<LudoPawnController>(seat->pawns[move->pawnIndex]);
  if (!pawn) return dropped(code, content, "the seat has no such pawn");
  syncRules();
  // A move still under way has to land first, since the pawn's position is already its destination
  // and the new steps would be checked from there.
  if (board().pawn(pawn->id()).moving) return dropped(code, content, "the pawn is still moving");
  // The same check runs again in beginMove. Doing it here drops an illegal move with the event's
  // content in the log, before steps is changed or MakeMovePC is called.
  const board::MoveCheck check = board::checkMove(board(), pawn->id(), move->steps);
  if (!check.legal())
    return dropped(code, content, std::string("not a legal move here: ") + board::verdictName(check.verdict));
  steps = move->steps;
  pawn->MakeMovePC();
}

}  // namespace td
