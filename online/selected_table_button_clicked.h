// SelectedTableButtonClicked: a table button of the table list, carrying its own seat count and stake.
// Online it starts a public search for that table at once; in offline mode it starts a match against
// bots on this device (online/offline_match.h). Its button (on the same object) gets startGame as its only
// click handler when the component wakes. Each time the list is shown, a table whose stake is above the
// player's coins is marked: its caption (the "Text" child) takes the refused colour and its picture dims;
// a tap still answers with the not-enough-coins dialog.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace td {

class SelectedTableButtonClicked : public Component {
 public:
  int tableNumber = 2;  // seats of the table: 2 or 4
  int fee = 500;        // the stake

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void startGame();

 private:
  Color captionColour_{1, 1, 1, 1}, pictureColour_{1, 1, 1, 1};
  bool coloursKnown_ = false;
};

}  // namespace td
