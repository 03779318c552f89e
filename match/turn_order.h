// The order of turns: after seat `current`, the turn goes to the next seat still playing, in ascending
// player index with wrap-around. The search visits every seat once at most (the last one visited is
// `current` itself), so a match in which nobody plays any more cannot loop for ever.
#pragma once

#include <vector>

namespace td::match {

// The first seat after `current` (wrapping, ending with `current`) for which active[i] holds, or -1 when
// no seat is active. `current` may lie outside the table; it is taken modulo its size.
int nextActiveSeat(int current, const std::vector<bool>& active);

}  // namespace td::match
