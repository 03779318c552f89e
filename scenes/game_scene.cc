/*
 * Puts the match scene together in one pass: the board first, then the HUD that takes the board's
 * dice, pawns and padlocks as its parts, then the social windows. The board controller gets the
 * HUD's root, and in return the turn manager drives the board only through the callbacks stored in
 * its BoardLink. The query functions after the builder find their objects by name at each call, so
 * they also answer when no match is loaded.
 */
#include "scenes/game_scene.h"

#include "board/board_builder.h"
#include "menu/game_init_script.h"
#include "board/move_rules.h"
#include "board/rule_variant.h"
#include "board/game_dice_controller.h"
#include "board/ludo_game_controller.h"
#include "board/ludo_pawn_controller.h"
#include "match/game_gui_controller.h"
#include "match/match_hud.h"
#include "platform/engine/app.h"
#include "platform/engine/widgets.h"
#include "scenes/match_social.h"

namespace td {

namespace {

constexpr const char* kRootName = "GameScene";

LudoGameController* boardOf(App& app) {
  SceneObject* o = app.scenes().FindIncludingInactive("GameSpecific");
  return o ? o->GetComponent<LudoGameController>() : nullptr;
}

}  // namespace

void buildGameScene(App& app) {
  SceneObject& root = app.scenes().CreateRoot(kRootName);
  SceneObject& background = root.AddChild("Background");
  background.rect().size = kCanvasSize;
  background.AddComponent<Image>(namedPicture("game_background"));
  // The owner's device tells the others that its match scene started (event 198).
  root.AddChild("GameInit").AddComponent<GameInitScript>();

  // The board listens to no room event itself: the turn manager releases throws and moves in turn order.
  BoardOptions options;
  options.listenToRoomEvents = false;
  BoardObjects board = buildBoard(root, options);

  MatchHudParts parts;
  // The index is a screen position, not a player index; each array keeps the order in which the
  // board made its objects.
  for (int pos = 0; pos < 4; ++pos) {
    parts.dice[pos] = board.dice[pos];
    for (SceneObject* pawn : board.pawns[pos]) parts.pawns[pos].objectsArray.emplace_back(pawn);
    for (SceneObject* top : board.pawnTops[pos]) parts.pawnColors[pos].objectsArray.emplace_back(top);
    for (SceneObject* top : board.pawnTopsMultiple[pos]) parts.pawnMultiples[pos].objectsArray.emplace_back(top);
    parts.diceBackgrounds[pos] = board.diceBackgrounds[pos];
    parts.homeLocks[pos] = board.homeLocks[pos];
  }
  parts.board = board.picture;
  MatchHud hud = buildMatchHud(root, parts);
  buildMatchSocial(root, *hud.gui);
  board.controller->GameGui = hud.root;
  // A tap on a padlock says what it means.
  for (SceneObject* lock : board.homeLocks)
    if (lock)
      lock->AddComponent<Button>().onClick.AddListener(
          [gui = Ref<GameGUIController>(hud.gui)] { if (gui) gui->ShowNote(std::string(board::kHomeLockHelp)); });

  LudoGameController* controller = board.controller;
  // The link's callbacks are stored in the turn manager, so they hold this Ref and test it at each
  // call instead of trusting a raw pointer.
  Ref<LudoGameController> keep(controller);
  BoardLink& link = hud.gui->board;
  link.setPawnPlayerIndex = [](SceneObject& pawn, int i) {
    if (auto* p = pawn.GetComponent<LudoPawnController>()) p->setPlayerIndex(i);
  };
  link.removePawn = [](SceneObject& pawn) {
    if (auto* p = pawn.GetComponent<LudoPawnController>()) p->GoToInitPosition(false, true);
  };
  link.diceShadow = [](SceneObject& dice, bool covered) {
    if (auto* d = dice.GetComponent<GameDiceController>()) {
      if (covered) d->EnableDiceShadow();
      else d->DisableDiceShadow();
    }
  };
  link.applyRemoteEvent = [keep](uint8_t code, const EventContent& content) {
    if (LudoGameController* c = keep.get()) c->applyRemoteEvent(code, content);
  };
  // Tries each die value until one gives a movable pawn: if only a 6 helps, values 1 to 5 come
  // back empty and 6 returns true. A missing board answers true, so no seat is written off for it;
  // a seat without a side answers false.
  link.canEverMove = [keep](int seat) {
    LudoGameController* c = keep.get();
    if (!c) return true;
    c->syncRules();
    const int side = c->sideOfSeat(seat);
    if (side < 0) return false;
    for (int value = 1; value <= 6; ++value)
      if (!board::movablePawns(c->board(), side, value).empty()) return true;
    return false;
  };
  // Adds position + 1 per pawn, so pawns at 4 and 10 count 5 + 11 = 16. With no board or no side,
  // side is -1, the loop never runs and c is not touched.
  link.progress = [keep](int seat) {
    LudoGameController* c = keep.get();
    const int side = c ? c->sideOfSeat(seat) : -1;
    int sum = 0;
    for (int p = 0; side >= 0 && p < board::kPawnsPerSide; ++p) sum += c->board().pawn({side, p}).position + 1;
    return sum;
  };
  link.busy = [keep] {
    LudoGameController* c = keep.get();
    return c && c->busy();
  };
}

// The check makes repeated calls harmless: a builder already registered under this name stays.
void registerGameScene() {
  if (!SceneManager::hasBuilder(kGameSceneName)) SceneManager::registerBuilder(kGameSceneName, &buildGameScene);
}

GameGUIController* findGameGui(App& app) {
  SceneObject* o = app.scenes().FindIncludingInactive("GameGUI");
  return o ? o->GetComponent<GameGUIController>() : nullptr;
}

std::string gameBoardText(App& app) {
  LudoGameController* c = boardOf(app);
  if (!c) return {};
  App::Scope scope(app);
  return c->snapshot().text();
}

bool gameBoardBusy(App& app) {
  LudoGameController* c = boardOf(app);
  return c && c->busy();
}

}  // namespace td
