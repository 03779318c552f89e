// The dice check of a log: recomputes every throw of every match in a log from the lines the match's turn
// manager wrote (match/game_gui_dice.cc) and says whether each one checks out:
//   - every key hashes to its seat's commitment, and the start value follows from the salt and the keys;
//   - every human seat's reveal is the next element of its chain (hashes to the element before it);
//   - every value is the one the dice give at that point of the match, throws numbered 1, 2, ... in order;
//   - the face counts written at the end equal the counts of the throws.
// Lines are found by their text wherever they stand in a line (a file log may put a time stamp first);
// other lines are skipped. A log may hold several matches: each starts with its "Dice start" line.
#pragma once

#include <istream>
#include <string>

namespace td::match {

struct DiceLogReport {
  int matches = 0;
  int throws = 0;
  bool ok = true;
  std::string problem;  // the first throw or line that does not check out
  std::string line() const;  // "dice: M matches, N throws, every throw checks out" or what failed
};

DiceLogReport checkDiceLog(std::istream& log);

}  // namespace td::match
