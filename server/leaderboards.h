// The statistics of every player and their leaderboards: writes go to the store first (the source of truth)
// and then into one in-memory RankIndex per statistic, rebuilt from the store at start. A write and its rank
// update happen under one lock, so concurrent writes for the same player can never leave the ranks
// disagreeing with the store. Reads cost O(log n + count) whatever the rank. Thread-safe.
#pragma once

#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/rank_index.h"
#include "contract/service_result.h"
#include "server/store.h"

namespace td {

class Leaderboards {
 public:
  // Loads every statistic of the store into memory.
  Leaderboards(Store& store, std::size_t maxStatistics);

  // Stores the values for the account and updates the ranks. LimitExceeded when a statistic name not seen
  // before would pass maxStatistics. Throws StoreError (then nothing changed).
  Result<> write(AccountNo account, std::span<const std::pair<std::string, int64_t>> values);

  // Up to `count` entries from the top, in rank order.
  std::vector<RankedValue> top(const std::string& statistic, std::size_t count) const;

  // Up to `count` entries centred on the account. An account without a value is ranked as value 0 would
  // rank it (so the answer is never empty); the entries after it in the answer move down one place.
  std::vector<RankedValue> around(const std::string& statistic, AccountNo account, std::size_t count) const;

  std::size_t rankedCount(const std::string& statistic) const;

 private:
  Store& store_;
  std::size_t maxStatistics_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, RankIndex> indexes_;
};

}  // namespace td
