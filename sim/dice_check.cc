/*
 * Checks the dice log at a path and prints the result, returning 0 for a pass, 1 for a failed
 * check and 2 for an unreadable file.
 */
#include "sim/dice_check.h"

#include <fstream>

#include "match/dice_log_check.h"

namespace td::sim {

int checkDiceMain(const std::string& path, const std::function<void(const std::string&)>& print) {
  std::ifstream in(path);
  if (!in) {
    print("dice: cannot read " + path);
    return 2;
  }
  const match::DiceLogReport report = match::checkDiceLog(in);
  print(report.line());
  return report.ok ? 0 : 1;
}

}  // namespace td::sim
