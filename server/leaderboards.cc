#include "server/leaderboards.h"

#include <fmt/format.h>

#include <algorithm>

namespace td {

Leaderboards::Leaderboards(Store& store, std::size_t maxStatistics) : store_(store), maxStatistics_(maxStatistics) {
  store_.forEachStatistic([this](const StatisticRow& row) { indexes_[row.name].set(row.account, row.value); });
}

Result<> Leaderboards::write(AccountNo account, std::span<const std::pair<std::string, int64_t>> values) {
  std::lock_guard lock(mutex_);
  std::size_t newNames = 0;
  for (const auto& [name, value] : values)
    if (!indexes_.contains(name)) ++newNames;
  if (indexes_.size() + newNames > maxStatistics_)
    return serviceError(ServiceErrorCode::LimitExceeded,
                        fmt::format("The backend holds at most {} statistics", maxStatistics_));
  store_.writeStatistics(account, values);  // throws before the ranks change
  for (const auto& [name, value] : values) indexes_[name].set(account, value);
  return {};
}

std::vector<RankedValue> Leaderboards::top(const std::string& statistic, std::size_t count) const {
  std::lock_guard lock(mutex_);
  auto it = indexes_.find(statistic);
  if (it == indexes_.end()) return {};
  return it->second.range(0, count);
}

std::vector<RankedValue> Leaderboards::around(const std::string& statistic, AccountNo account,
                                              std::size_t count) const {
  if (count == 0) return {};
  std::lock_guard lock(mutex_);
  auto it = indexes_.find(statistic);
  const std::size_t n = it == indexes_.end() ? 0 : it->second.size();
  if (it != indexes_.end() && it->second.valueOf(account)) return it->second.around(account, count);
  // The window of a list of n + 1 in which the account stands where 0 ranks, as RankIndex::around picks it.
  const std::size_t pos = it == indexes_.end() ? 0 : it->second.positionFor(account, 0);
  const std::size_t total = std::min(count, n + 1);
  const std::size_t first = std::min(pos >= (total - 1) / 2 ? pos - (total - 1) / 2 : 0, n + 1 - total);
  std::vector<RankedValue> out;
  if (it != indexes_.end()) out = it->second.range(first, total - 1);
  for (RankedValue& r : out)
    if (r.position >= pos) ++r.position;
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(pos - first), RankedValue{account, 0, pos});
  return out;
}

std::size_t Leaderboards::rankedCount(const std::string& statistic) const {
  std::lock_guard lock(mutex_);
  auto it = indexes_.find(statistic);
  return it == indexes_.end() ? 0 : it->second.size();
}

}  // namespace td
