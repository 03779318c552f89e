// The statistics of every player and their leaderboards: writes go to the store first (the source of truth)
// and then into one in-memory RankIndex per statistic, rebuilt from the store at start. A write and its rank
// update happen under one lock, so concurrent writes for the same player can never leave the ranks
// disagreeing with the store. Reads cost O(log n + count) whatever the rank. Thread-safe.
//
// What a leaderboard row shows besides the value (player id and display name) is kept beside the ranks for
// every account that holds a value: loaded with them at start, taken from the store once when an account
// writes its first value, and renamed by the backend when the display name changes. So a read of ranked
// accounts touches no file; only an account without any value (an around-player read of a newcomer) is
// looked up in the store. This process's renames are seen at once; with several nodes on one store, a rename
// on another node arrives as that node's statistic writes do (applyRemoteRename), and a node that may have
// missed some reads the names again with the ranks (reload).
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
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

  // --- Several nodes on one store (server/cluster/statistics_feed.*) ---
  // Told of every statistic write and every rename of this node once the store holds it, in the order they
  // happened, under the lock (must only queue). The other nodes' writes and renames come in through
  // applyRemote and applyRemoteRename; reload() reads every rank and name again from the store (after
  // messages of other nodes may have been missed).
  struct Publisher {
    std::function<void(AccountNo, std::span<const std::pair<std::string, int64_t>>)> statistics;
    std::function<void(AccountNo, std::string_view displayName)> renamed;
  };
  void setPublisher(Publisher publisher);
  void applyRemote(AccountNo account, const std::string& statistic, int64_t value);
  void applyRemoteRename(AccountNo account, std::string_view displayName);
  void reload();

  // The player id and display name of each account, in the same order; nullopt for an unknown number.
  // From memory for accounts that hold a value, from the store for the others. Throws StoreError.
  std::vector<std::optional<AccountName>> names(std::span<const AccountNo> accounts) const;
  // The account's display name changed on this node (in the store already); told to the publisher.
  void renamed(AccountNo account, std::string_view displayName);

 private:
  // Under the lock.
  void rename(AccountNo account, std::string_view displayName);

  Publisher publisher_;
  // Player id, and the display name only when it differs from it (it starts equal), to halve the memory.
  struct Shown {
    std::string playerId;
    std::string displayName;  // empty: the same as playerId
  };
  static Shown shown(std::string playerId, std::string displayName);

  Store& store_;
  std::size_t maxStatistics_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, RankIndex> indexes_;
  std::unordered_map<AccountNo, Shown> shown_;  // every account that holds a value
};

}  // namespace td
