// tumbledash-sim --check-dice LOG: recomputes every throw of the matches in a log file (the game's
// tumbledash.log or a simulator's --dice-log) and prints one line: every throw checks out, or the first
// one that does not. Returns the exit code: 0 when everything checks out, 1 when not, 2 when the file
// cannot be read.
#pragma once

#include <functional>
#include <string>

namespace td::sim {

int checkDiceMain(const std::string& path, const std::function<void(const std::string&)>& print);

}  // namespace td::sim
