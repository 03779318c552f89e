// Fair dice: throws that no device can choose and every device can check.
//
// Every human seat's device makes a secret hash chain when the match starts: x_L drawn at random, then
// x_(k-1) = SHA-256(x_k) down to x_0, the commitment. The match opens in two rounds of room events:
//   1. each device sends its commitment x_0 (event 60);
//   2. once it holds the commitment of every other human seat still playing, it sends its key x_1 (event
//      61); every device checks SHA-256(key) = commitment.
// When every human seat still playing has its key in (a seat that left before sending one is left out),
// every device computes the same start value
//   T_0 = SHA-256("tumbledash dice start" || salt || for each seat with a key, ascending: seat, x_0, x_1)
// where the salt is SHA-256 of the room's bot plan. Throw t of the match (counted over all seats, in the
// order they are played, which every device shares) is then
//   D_t = SHA-256("tumbledash dice throw" || T_t || seat || reveal),  value = 1 + (first 8 bytes of D_t) mod 6,
//   T_(t+1) = D_t,
// where the reveal of a human seat's k-th throw is x_(k+1) of its chain (sent in event 50 with the value,
// and checked: SHA-256(x_(k+1)) = the seat's previous element) and a bot's reveal is the 3 bytes "bot".
//
// Why nobody can choose a throw: a seat's whole chain is fixed by the commitment it sent before it could
// know any other seat's key, and T_0 mixes in every key; a bot's throws follow from T alone. Why nobody
// learns another human seat's throws before they are made: they need that seat's next chain element, which
// only its device holds until the throw. What a device does learn early: its own next throw from the moment
// the throw before it has been played (it holds both its chain and T); every device can compute a bot's
// next throw likewise. Neither can be changed. Cost: one round of events at the start (overlapping the
// ready reports), none per throw.
//
// Pure state: no clock, no room, no log. The match's turn manager feeds it what arrives and asks it for the
// local seat's and the bots' throws; the dice check (match/dice_log_check.h) replays it from a log.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {
class Random;
}

namespace td::match {

using Digest = std::array<uint8_t, 32>;

Digest sha256(std::string_view bytes);
Digest sha256(const Digest& d);
std::string toHex(const Digest& d);
// Exactly 64 hex digits; anything else is refused.
std::optional<Digest> digestFromHex(std::string_view hex);

// Throws a seat's chain allows: far more than any match needs (a long four-seat match has about 150 per
// seat); a seat past it repeats its last element, which the others refuse.
inline constexpr int kDiceChainLength = 2048;

// A device's own secret chain.
class DiceChain {
 public:
  // Draws the secret x_L from `random` (32 bytes) and hashes down to x_0.
  explicit DiceChain(Random& random, int length = kDiceChainLength);
  explicit DiceChain(const Digest& secret, int length = kDiceChainLength);

  const Digest& commitment() const { return elements_.front(); }  // x_0
  const Digest& key() const { return elements_[1]; }               // x_1
  // x_k for 0 <= k <= length.
  const Digest& element(int k) const { return elements_[k]; }
  int length() const { return static_cast<int>(elements_.size()) - 1; }

 private:
  std::vector<Digest> elements_;  // x_0 .. x_L
};

// One throw as it joins the transcript.
struct DiceThrow {
  int number = 0;                // of the match, from 1
  int seat = -1;                 // player index
  int seatThrow = 0;             // of the seat, from 1 (0 for a bot)
  int value = 0;                 // 1..6
  std::optional<Digest> reveal;  // a human seat's chain element; none for a bot
};

// How many times each face came up: faces[v - 1].
using FaceCounts = std::array<int, 6>;

class FairDice {
 public:
  // `human[i]`: seat i is played by a device that commits (false for bots). `salt`: the room's bot plan.
  void begin(std::vector<bool> human, std::string_view salt);

  // --- the opening. Each returns an empty text when accepted (or a repeat of what is known), else the
  // reason; a refused commitment or key means the seat cheats.
  std::string acceptCommitment(int seat, const Digest& commitment);
  std::string acceptKey(int seat, const Digest& key);
  // The seat has left the match: not waited for any more (its key stays in T_0 when it came in time).
  void seatLeft(int seat);
  bool hasCommitment(int seat) const;
  // Every other human seat still playing has committed: the device of `localSeat` may send its key.
  bool commitmentsIn(int localSeat) const;
  // Every human seat still playing has its key in: T_0 is fixed and throws can be made.
  bool ready() const { return started_; }
  bool begun() const { return !seats_.empty(); }

  // --- throws (only once ready). Each accepted throw joins the transcript.
  struct Checked {
    std::optional<DiceThrow> accepted;
    std::string error;
  };
  // A human seat's throw as another device sent it.
  Checked checkThrow(int seat, int seatThrow, int value, const Digest& reveal);
  // This device's seat throws with its own chain.
  DiceThrow ownThrow(int seat, const DiceChain& chain);
  // A bot's throw.
  DiceThrow botThrow(int seat);
  // The number the seat's next throw carries (its throws so far + 1).
  int nextSeatThrow(int seat) const;

  // --- what the match shows and logs
  const std::vector<FaceCounts>& faceCounts() const { return counts_; }
  const Digest& salt() const { return salt_; }
  // The seats whose keys went into T_0, ascending, with their commitments and keys.
  std::map<int, std::pair<Digest, Digest>> keyed() const;
  int throwsMade() const { return throws_; }

  // The pieces of the derivation (the log check uses them too).
  static Digest startValue(const Digest& salt, const std::map<int, std::pair<Digest, Digest>>& keyed);
  static Digest throwDigest(const Digest& t, int seat, const std::optional<Digest>& reveal);
  static int valueOf(const Digest& d);

 private:
  struct Seat {
    bool human = false;
    bool left = false;
    std::optional<Digest> commitment;
    std::optional<Digest> key;
    Digest last{};  // the last element the seat revealed (its key, then each throw's)
    int throws = 0;
  };
  void maybeStart();
  DiceThrow record(int seat, const std::optional<Digest>& reveal);
  // With the throw digest already computed from the current value.
  DiceThrow record(int seat, const std::optional<Digest>& reveal, const Digest& digest);

  std::vector<Seat> seats_;
  std::vector<FaceCounts> counts_;
  Digest salt_{};
  Digest t_{};
  bool started_ = false;
  int throws_ = 0;
};

}  // namespace td::match
