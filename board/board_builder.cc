/*
 * Builds the match board's object tree in one pass and wires its controllers to one another. The
 * order matters: squares come first because a pawn's path is a list of square objects, and dice
 * come before pawns because each pawn refers to its corner's die. Objects needed later are
 * recorded in BoardObjects as they are made, and the board controller's own lists are filled from
 * that record at the end.
 */
#include "board/board_builder.h"

#include <string>

#include "board/board_geometry.h"
#include "board/dice_controller2.h"
#include "board/game_dice_controller.h"
#include "board/ludo_game_controller.h"
#include "board/ludo_path_object_controller.h"
#include "board/ludo_pawn_controller.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/widgets.h"

namespace td {

namespace {

constexpr float kPawnSize = 38;
constexpr float kDiceSize = 80;

SceneObject& child(SceneObject& parent, std::string name, Vec2 position, Vec2 size) {
  SceneObject& o = parent.AddChild(std::move(name));
  o.rect().anchoredPosition = position;
  o.rect().size = size;
  return o;
}

// The picture sits at its parent's centre; a caller that wants it elsewhere moves it afterwards,
// as the dice arrow does.
SceneObject& picture(SceneObject& parent, std::string name, const std::string& art, Vec2 size, bool active = true) {
  SceneObject& o = child(parent, std::move(name), {}, size);
  o.AddComponent<Image>(namedPicture(art));
  o.SetActive(active);
  return o;
}

// Where the die of screen position p sits: outside the board, beside corner p.
Vec2 dicePosition(int p, float boardWidth) {
  // With a board width of 700, x is 350 - 160 = 190 and y is 350 + 80 = 430. The die is 80 high,
  // so its near edge lies at 390, 40 units clear of the board's edge at 350.
  const float x = boardWidth / 2 - 2 * kDiceSize;
  const float y = boardWidth / 2 + kDiceSize;
  const bool left = p == 0 || p == 1;
  const bool top = p == 1 || p == 2;
  return {left ? -x : x, top ? y : -y};
}

}  // namespace

BoardObjects buildBoard(SceneObject& parent, const BoardOptions& options) {
  using namespace board;
  BoardObjects out;
  SceneObject& specific = parent.AddChild("GameSpecific");
  out.gameSpecific = &specific;
  out.controller = &specific.AddComponent<LudoGameController>(options.listenToRoomEvents);

  SceneObject& canvas = child(specific, "Canvas", {}, kCanvasSize);
  canvas.rect().scale = {options.canvasScale, options.canvasScale, 1};
  out.canvas = &canvas;
  // The scaler is a sibling of the board, not its parent, so its size can differ from the board's:
  // 700 against 690 by default.
  out.scaler = &child(canvas, "BoardScaler", {}, {options.boardWidth, options.boardWidth});
  SceneObject& boardObject = child(canvas, "Board", {}, {kBoardSize, kBoardSize});
  out.board = &boardObject;
  out.picture = &picture(boardObject, "Picture", "board", {kBoardSize, kBoardSize});

  // Squares: invisible places over the picture.
  out.squares.resize(kSquareCount);
  // Index and square id must stay equal, since the pawn paths below look squares up in out.squares
  // by id.
  for (int id = 0; id < kSquareCount; ++id) {
    SceneObject& sq = child(boardObject, "Square" + std::to_string(id), squarePosition(id), {kCellSize, kCellSize});
    sq.AddComponent<Image>(namedPicture("square"));
    auto& square = sq.AddComponent<LudoPathObjectController>();
    square.squareId = id;
    square.isProtectedPlace = standardLayout().isProtected[id];
    out.squares[id] = &sq;
  }

  // Home-lock markers over each corner's column.
  for (int p = 0; p < kCorners; ++p) {
    // The column is path entries 51 to 55, so kLastTrackIndex + 3 = 53 is its middle square. For
    // corner 0 that is square 54, centred at (0, -184).
    const Vec2 middle = squarePosition(standardPathSquare(p, kLastTrackIndex + 3));
    SceneObject& lock =
        child(boardObject, "HomeLock" + std::to_string(p), middle, {kCellSize, kColumnSquares * kCellSize});
    // The marker is made upright, 46 by 230, which fits corner 0's column; each further corner
    // needs another quarter turn to lie along its own arm.
    lock.rect().rotation = -90.0f * p;
    lock.AddComponent<Image>(namedPicture("home_lock"));
    lock.SetActive(false);
    out.homeLocks[p] = &lock;
  }

  // Dice, outside the board (they are not scaled with it).
  for (int p = 0; p < kCorners; ++p) {
    SceneObject& d =
        child(canvas, "Dice" + std::to_string(p), dicePosition(p, options.boardWidth), {kDiceSize, kDiceSize});
    d.AddComponent<Image>(namedPicture("dice_back"));
    d.AddComponent<Button>();
    d.AddComponent<AudioSource>("dice_roll");
    auto& die = d.AddComponent<GameDiceController>();
    SceneObject& value = picture(d, "Value", "dice_1", {kDiceSize * 0.8f, kDiceSize * 0.8f});
    SceneObject& anim = child(d, "Anim", {}, {kDiceSize, kDiceSize});
    anim.AddComponent<Image>(namedPicture("dice_roll"));
    anim.AddComponent<Animator>().addState(GameDiceController::kRollState, options.diceRollSeconds);
    anim.AddComponent<DiceController2>().mainDice = &d;
    // The rolling picture starts hidden while Value and Cover start visible, so a new die shows
    // face 1 under its cover.
    anim.SetActive(false);
    SceneObject& arrow = picture(d, "Arrow", "dice_arrow", {kDiceSize * 0.6f, kDiceSize * 0.6f}, false);
    // The arrow sits on the board's side of the die: below it for the top corners 1 and 2, above
    // it for the bottom ones.
    arrow.rect().anchoredPosition = {0, (p == 1 || p == 2) ? -kDiceSize : kDiceSize};
    SceneObject& cover = picture(d, "Cover", "dice_cover", {kDiceSize, kDiceSize});
    // Face v is stored at index v - 1, so the order of this loop matters.
    for (int v = 1; v <= 6; ++v) die.diceValueSprites.push_back(namedPicture("dice_" + std::to_string(v)));
    die.arrowObject = &arrow;
    die.diceValueObject = &value;
    die.diceAnim = &anim;
    // Position 0, the bottom-left corner, is the local player's.
    die.isMyDice = p == 0;
    die.LudoController = &specific;
    die.notInteractable = &cover;
    out.dice[p] = &d;
    // The die's body image is on the die object itself, so both entries name the same object.
    out.diceBackgrounds[p] = &d;
  }

  // Pawns last, so that they are drawn over the squares and markers.
  for (int p = 0; p < kCorners; ++p)
    for (int k = 0; k < kPawnsPerSide; ++k) {
      SceneObject& o = child(boardObject, "Pawn" + std::to_string(p) + "_" + std::to_string(k), baseSpot(p, k),
                             {kPawnSize, kPawnSize});
      o.AddComponent<Button>();
      o.AddComponent<AudioSource>();
      SceneObject& top = picture(o, "Top", "pawn_" + std::to_string(p), {kPawnSize, kPawnSize});
      SceneObject& multiple =
          picture(o, "TopMultiple", "pawn_joint_" + std::to_string(p), {kPawnSize, kPawnSize}, false);
      SceneObject& mark = picture(o, "Highlight", "pawn_highlight", {kPawnSize * 1.3f, kPawnSize * 1.3f}, false);
      auto& pawn = o.AddComponent<LudoPawnController>();
      pawn.pawnTop = &top;
      pawn.pawnTopMultiple = &multiple;
      pawn.highlight = &mark;
      pawn.dice = out.dice[p];
      pawn.index = k;
      pawn.corner = p;
      // Path entry i must be the object of the square that the standard layout gives for it. For
      // corner 1, entry 0 is square 13, entry 50 wraps round to (13 + 50) % 52 = 11, and entry 51
      // is column square 57.
      for (int i = 0; i < kPathLength; ++i) pawn.path.push_back(out.squares[standardPathSquare(p, i)]);
      out.pawns[p].push_back(&o);
      out.pawnTops[p].push_back(&top);
      out.pawnTopsMultiple[p].push_back(&multiple);
    }

  LudoGameController& c = *out.controller;
  for (int p = 0; p < kCorners; ++p) c.dice.push_back(out.dice[p]);
  // The controller keeps four separate lists, so this table lets position p choose one: 0 fills
  // Pawns1 and 3 fills Pawns4, in pawn index order.
  std::vector<Ref<SceneObject>>* sets[kCorners] = {&c.Pawns1, &c.Pawns2, &c.Pawns3, &c.Pawns4};
  for (int p = 0; p < kCorners; ++p)
    for (SceneObject* o : out.pawns[p]) sets[p]->push_back(o);
  c.gameBoard = &boardObject;
  c.gameBoardScaler = out.scaler;
  c.GameGui = options.gameGui;
  c.cameraPixelWidth = options.cameraPixelWidth;
  return out;
}

}  // namespace td
