// The seedable uniform generator every game-side draw goes through (one per App), with the engine's range
// conventions: integer ranges exclude the upper bound, float ranges include it. xoshiro256** seeded through
// splitmix64, mapped to ranges by our own code so that a seed gives the same draws on every machine.
#pragma once

#include <array>
#include <cstdint>

namespace td {

class Random {
 public:
  using State = std::array<uint64_t, 4>;

  explicit Random(uint64_t seed = 0) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // Integer in [min, max); returns min when max <= min.
  int Range(int min, int max);
  // Float in [min, max], both ends reachable.
  float Range(float min, float max);
  // Float in [0, 1].
  float value();
  uint64_t next();

  // Snapshots for tests and replays.
  State state() const { return s_; }
  void restore(const State& s) { s_ = s; }

 private:
  uint64_t seed_ = 0;
  State s_{};
};

}  // namespace td
