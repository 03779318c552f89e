// The in-memory rank cache of one statistic: every account's value in an order-statistic tree, so that a
// player's position and the entries around it cost O(log n) whatever the rank, where counting rows in the
// database costs time that grows with the rank (about 19 queries/s at the bottom of a million rows).
// The store stays the source of truth: the backend rebuilds the index from it at start and updates it after
// every successful statistic write.
//
// Order: higher value first; equal values by account number, older account first. Positions count from 0.
// Not thread-safe: the backend guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "server/store.h"

namespace td {

struct RankedValue {
  AccountNo account = 0;
  int64_t value = 0;
  std::size_t position = 0;
};

class RankIndex {
 public:
  RankIndex();
  ~RankIndex();
  RankIndex(RankIndex&&) noexcept;
  RankIndex& operator=(RankIndex&&) noexcept;

  void set(AccountNo account, int64_t value);  // insert or move
  std::size_t size() const;
  std::optional<int64_t> valueOf(AccountNo account) const;
  std::optional<std::size_t> positionOf(AccountNo account) const;
  // The position the account would take with `value` (for an account that holds none: how many rank ahead).
  std::size_t positionFor(AccountNo account, int64_t value) const;

  // Up to `count` entries from position `first` on, in rank order.
  std::vector<RankedValue> range(std::size_t first, std::size_t count) const;

  // Up to `count` entries centred on `account` (shifted to stay inside the list); with count 1 just the
  // account itself. Empty when the account holds no value.
  std::vector<RankedValue> around(AccountNo account, std::size_t count) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace td
