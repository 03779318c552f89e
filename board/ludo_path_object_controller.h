// LudoPathObjectController: one square of the match board, a component on the square's scene object. The
// square is an invisible place over the board picture (it hides its own picture when it starts); its id
// names it in the board's layout, and every seat whose route passes the place refers to this one object.
//
// The pawns standing on the square live in the board state (LudoGameController::board()), in order of
// arrival; pawns() reads them from there, so the list is the same one the rules see. AddPawn and RemovePawn
// change only that list: moves keep it in step by themselves.
#pragma once

#include <vector>

#include "platform/engine/component.h"

namespace td {

class LudoGameController;
class LudoPawnController;

class LudoPathObjectController : public Component {
 public:
  // --- scene data
  int squareId = -1;              // id in the board layout (board/board_geometry.h)
  bool isProtectedPlace = false;  // nobody is captured here, no joint forms, an arriving joint falls apart

  // The pawns on the square, in order of arrival (moving pawns are on no square).
  std::vector<LudoPawnController*> pawns() const;
  // Appends the pawn to the list.
  void AddPawn(LudoPawnController& pawn);
  // Removes the first occurrence of the pawn; nothing happens when it is not there.
  void RemovePawn(LudoPawnController& pawn);

  void Start() override;

 private:
  LudoGameController* controller() const;
};

}  // namespace td
