/*
 * Walks once round the table to find the next playing seat.
 */
#include "match/turn_order.h"

namespace td::match {

int nextActiveSeat(int current, const std::vector<bool>& active) {
  const int n = static_cast<int>(active.size());
  if (n == 0) return -1;
  // Adding n lifts a negative remainder: -1 with 4 seats gives 3.
  int c = ((current % n) + n) % n;
  for (int visited = 0; visited < n; ++visited) {
    c = (c + 1) % n;
    if (active[c]) return c;
  }
  return -1;
}

}  // namespace td::match
