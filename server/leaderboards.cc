/*
 * Keeps one rank index per statistic in step with the store and answers leaderboard reads from
 * those indexes. A local write passes through the store, the index, the name cache and the
 * publisher in that order under one mutex, so ranks and published values follow the order in which
 * the store took them. Values and renames that come from other nodes change memory alone and are
 * not published again. Rank reads take the same mutex, while a name that is not in memory is read
 * from the store after the mutex is released.
 */
#include "server/leaderboards.h"

#include <fmt/format.h>

#include <algorithm>

namespace td {

Leaderboards::Leaderboards(Store& store, std::size_t maxStatistics) : store_(store), maxStatistics_(maxStatistics) {
  store_.forEachStatistic([this](const StatisticRow& row) {
    indexes_[row.name].set(row.account, row.value);
    // An account comes once for each statistic it holds, so the check saves building its strings
    // again; the name of its first row stands.
    if (!shown_.contains(row.account)) shown_.emplace(row.account, shown(row.playerId, row.displayName));
  });
}

Leaderboards::Shown Leaderboards::shown(std::string playerId, std::string displayName) {
  // A name equal to the player id is held as an empty string, and names() puts the player id back
  // when it builds the answer.
  if (displayName == playerId) displayName.clear();
  return Shown{std::move(playerId), std::move(displayName)};
}

Result<> Leaderboards::write(AccountNo account, std::span<const std::pair<std::string, int64_t>> values) {
  std::lock_guard lock(mutex_);
  std::size_t newNames = 0;
  for (const auto& [name, value] : values)
    if (!indexes_.contains(name)) ++newNames;
  // Refused as a whole before the store is touched, so no part of the values is kept. With 98
  // names held and a limit of 100, two new names pass (100) and three are refused (101).
  if (indexes_.size() + newNames > maxStatistics_)
    return serviceError(ServiceErrorCode::LimitExceeded,
                        fmt::format("The backend holds at most {} statistics", maxStatistics_));
  // A first value: the row's name comes from the store once (before anything changes, as it may throw).
  std::optional<AccountName> name;
  if (!shown_.contains(account)) {
    const AccountNo one[] = {account};
    name = store_.accountNames(one).front();
  }
  store_.writeStatistics(account, values);  // throws before the ranks change
  for (const auto& [statistic, value] : values) indexes_[statistic].set(account, value);
  // The name was read only for an account without an entry, and it is kept only now that the store
  // has taken the values.
  if (name) shown_.emplace(account, shown(std::move(name->playerId), std::move(name->displayName)));
  if (publisher_.statistics) publisher_.statistics(account, values);
  return {};
}

void Leaderboards::setPublisher(Publisher publisher) {
  std::lock_guard lock(mutex_);
  publisher_ = std::move(publisher);
}

void Leaderboards::applyRemote(AccountNo account, const std::string& statistic, int64_t value) {
  std::lock_guard lock(mutex_);
  // The store is not written and maxStatistics_ is not checked here; a statistic new to this node
  // simply gets its index. The account gets no entry in shown_, so names() asks the store for it
  // until a local write or a reload adds one.
  indexes_[statistic].set(account, value);
}

void Leaderboards::applyRemoteRename(AccountNo account, std::string_view displayName) {
  std::lock_guard lock(mutex_);
  rename(account, displayName);
}

void Leaderboards::reload() {
  // Fresh maps are filled without the lock, so reads go on against the old ones during the scan,
  // and an exception from the store leaves those in place. Starting empty also drops whatever the
  // store no longer holds.
  std::unordered_map<std::string, RankIndex> fresh;
  std::unordered_map<AccountNo, Shown> freshShown;
  store_.forEachStatistic([&](const StatisticRow& row) {
    fresh[row.name].set(row.account, row.value);
    if (!freshShown.contains(row.account)) freshShown.emplace(row.account, shown(row.playerId, row.displayName));
  });
  std::lock_guard lock(mutex_);
  indexes_ = std::move(fresh);
  shown_ = std::move(freshShown);
}

std::vector<std::optional<AccountName>> Leaderboards::names(std::span<const AccountNo> accounts) const {
  std::vector<std::optional<AccountName>> out(accounts.size());
  std::vector<AccountNo> missing;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      auto it = shown_.find(accounts[i]);
      if (it == shown_.end()) {
        missing.push_back(accounts[i]);
        continue;
      }
      const Shown& s = it->second;
      out[i] = AccountName{accounts[i], s.playerId, s.displayName.empty() ? s.playerId : s.displayName};
    }
  }
  if (missing.empty()) return out;
  const auto found = store_.accountNames(missing);
  // found holds one entry per missing account in the order asked, so k moves on only at slots
  // still empty. For accounts 4, 8, 5 with 8 in memory, found[0] goes to slot 0 and found[1] to
  // slot 2.
  for (std::size_t i = 0, k = 0; i < accounts.size(); ++i)
    if (!out[i]) out[i] = found[k++];
  return out;
}

void Leaderboards::renamed(AccountNo account, std::string_view displayName) {
  std::lock_guard lock(mutex_);
  rename(account, displayName);
  // Told even when this node holds no value of the account: another node may hold one.
  if (publisher_.renamed) publisher_.renamed(account, displayName);
}

void Leaderboards::rename(AccountNo account, std::string_view displayName) {
  auto it = shown_.find(account);
  if (it == shown_.end()) return;  // no value yet: the store has the name for its first one
  // Going through shown() again keeps the empty-name rule: a rename back to the player id clears
  // the stored text.
  it->second = shown(it->second.playerId, std::string(displayName));
}

std::vector<RankedValue> Leaderboards::top(const std::string& statistic, std::size_t count) const {
  std::lock_guard lock(mutex_);
  auto it = indexes_.find(statistic);
  // An unknown statistic gives an empty list and leaves no index behind, since each index counts
  // toward maxStatistics_.
  if (it == indexes_.end()) return {};
  return it->second.range(0, count);
}

std::vector<RankedValue> Leaderboards::around(const std::string& statistic, AccountNo account,
                                              std::size_t count) const {
  // Without this return, total below would be 0 and total - 1 would wrap round to a huge unsigned
  // number.
  if (count == 0) return {};
  std::lock_guard lock(mutex_);
  auto it = indexes_.find(statistic);
  const std::size_t n = it == indexes_.end() ? 0 : it->second.size();
  if (it != indexes_.end() && it->second.valueOf(account)) return it->second.around(account, count);
  // The window of a list of n + 1 in which the account stands where 0 ranks, as RankIndex::around picks it.
  const std::size_t pos = it == indexes_.end() ? 0 : it->second.positionFor(account, 0);
  const std::size_t total = std::min(count, n + 1);
  // Half the window goes before the account, then both ends are clamped. With n = 10, count = 5
  // and pos = 7, first is 5: range(5, 4) gives positions 5 to 8, the last two become 8 and 9, and
  // the account goes in at index 2 as position 7. With pos = 10, first is held at 6 so that five
  // entries still fit.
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
