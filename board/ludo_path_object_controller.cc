/*
 * Gives access to the pawns on one square by finding the board controller anew on each call and
 * asking its board state. Reading and changing the list both need a controller and an id from 0 to
 * squareCount() - 1; otherwise the list is empty or stays unchanged.
 */
#include "board/ludo_path_object_controller.h"

#include "board/ludo_game_controller.h"
#include "board/ludo_pawn_controller.h"
#include "platform/engine/app.h"
#include "platform/engine/widgets.h"

namespace td {

LudoGameController* LudoPathObjectController::controller() const {
  SceneObject* specific = app().scenes().Find("GameSpecific");
  return specific ? specific->GetComponent<LudoGameController>() : nullptr;
}

void LudoPathObjectController::Start() {
  // Only the Image is switched off: pawns still read this object's rect as the target of their
  // steps.
  if (auto* picture = GetComponent<Image>()) picture->setEnabled(false);
}

std::vector<LudoPawnController*> LudoPathObjectController::pawns() const {
  std::vector<LudoPawnController*> out;
  LudoGameController* c = controller();
  if (!c || squareId < 0 || squareId >= c->board().layout().squareCount()) return out;
  // An id without a pawn controller is skipped.
  for (board::PawnId p : c->board().pawnsOn(squareId))
    if (LudoPawnController* pawn = c->pawnAt(p)) out.push_back(pawn);
  return out;
}

void LudoPathObjectController::AddPawn(LudoPawnController& pawn) {
  LudoGameController* c = controller();
  if (!c || squareId < 0 || squareId >= c->board().layout().squareCount()) return;
  c->board().addToSquare(squareId, pawn.id());
}

void LudoPathObjectController::RemovePawn(LudoPawnController& pawn) {
  LudoGameController* c = controller();
  if (!c || squareId < 0 || squareId >= c->board().layout().squareCount()) return;
  c->board().removeFromSquare(squareId, pawn.id());
}

}  // namespace td
