// SelectedTableButtonClicked: a table button of the table list, carrying its own seat count and stake.
// Online it starts a public search for that table at once; in offline mode it starts a match against
// bots on this device (online/offline_match.h). Its button (on the same object) gets startGame as its only
// click handler when the component wakes.
#pragma once

#include "platform/engine/component.h"

namespace td {

class SelectedTableButtonClicked : public Component {
 public:
  int tableNumber = 2;  // seats of the table: 2 or 4
  int fee = 500;        // the stake

  void Awake() override;
  void Start() override;
  void startGame();
};

}  // namespace td
