// Boards for tests written as short texts: "0:5,5j,-1 1+:t20" means side 0 has pawn 0 on path entry 5 and
// pawn 1 joined with it on entry 5 (pawns marked j on one entry of one side form a joint, the later one being
// main), side 1 has opened its home stretch (+) and its pawn 0 stands on track square 20 (tN: the side's path
// entry over track square N). Unlisted pawns are in base. Pawns are placed in the order written, which is
// their order of arrival on shared squares.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_geometry.h"
#include "board/board_state.h"

namespace td::board::testing {

// Shorthands of the board tables.
constexpr auto Classic = MyGameMode::Classic;
constexpr auto Master = MyGameMode::Master;
constexpr auto Quick = MyGameMode::Quick;
inline const std::vector<int> kTwo = {0, 2};         // two seats in opposite corners
inline const std::vector<int> kFour = {0, 1, 2, 3};

// Path index of `side`'s route over track square `track`.
inline int pathIndexOfTrack(const Board& b, int side, int track) {
  for (int k = 0; k <= kLastTrackIndex; ++k)
    if (b.squareAt(side, k) == track) return k;
  ADD_FAILURE() << "side " << side << " does not pass track square " << track;
  return kInBase;
}

inline Board makeBoard(MyGameMode mode, std::vector<int> corners, const std::string& text) {
  Board b(mode, std::move(corners));
  std::istringstream in(text);
  std::string group;
  while (in >> group) {
    const size_t colon = group.find(':');
    std::string head = group.substr(0, colon);
    const bool open = !head.empty() && head.back() == '+';
    if (open) head.pop_back();
    const int side = std::stoi(head);
    if (open) b.setCanEnterHome(side, true);
    std::map<int, int> jointAt;  // position -> first pawn marked j there
    std::stringstream pawns(colon == std::string::npos ? "" : group.substr(colon + 1));
    std::string tok;
    int k = 0;
    while (std::getline(pawns, tok, ',')) {
      const bool joint = !tok.empty() && tok.back() == 'j';
      if (joint) tok.pop_back();
      const int pos = tok[0] == 't' ? pathIndexOfTrack(b, side, std::stoi(tok.substr(1))) : std::stoi(tok);
      b.place({side, k}, pos);
      if (joint) {
        auto it = jointAt.find(pos);
        if (it == jointAt.end())
          jointAt[pos] = k;
        else
          b.join({side, k}, {side, it->second});
      }
      ++k;
    }
  }
  std::string why;
  EXPECT_TRUE(b.is_ok(&why)) << text << ": " << why;
  return b;
}

}  // namespace td::board::testing
