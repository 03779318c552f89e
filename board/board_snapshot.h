// BoardSnapshot: the compact state of a match board for comparing devices — every pawn's seat, path position
// and joint partner, and which seats have opened their home stretch. Seats are player indices (the same on
// every device), positions are indices into the seat's own path, so two devices that agree on the game give
// equal snapshots whatever corner each seat is drawn in.
//
// Text form (also what hash() digests): seats separated by " ", each "seat[+]:p0,p1,p2,p3" where "+" marks
// an open home stretch and each pawn is its position (-1 in base) followed by "j" and its partner's index
// when it is in a joint, e.g. "0+:12j1,12j0,-1,56 1:-1,-1,-1,3".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace td::board {

struct PawnSnapshot {
  int8_t seat = 0;
  int8_t pawn = 0;
  int8_t position = -1;  // -1 in base
  int8_t partner = -1;   // pawn index of the joint partner, -1 when single
  friend bool operator==(const PawnSnapshot&, const PawnSnapshot&) = default;
};

struct BoardSnapshot {
  std::vector<PawnSnapshot> pawns;  // seat by seat, pawn 0..3 each
  std::vector<bool> canEnterHome;   // by seat
  friend bool operator==(const BoardSnapshot&, const BoardSnapshot&) = default;

  std::string text() const;
  uint64_t hash() const;  // FNV-1a of text()
};

}  // namespace td::board
