#include "server/rank_index.h"

#include <algorithm>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <unordered_map>

namespace td {

namespace {

struct RankKey {
  int64_t value;
  AccountNo account;
};

// Rank order: higher value first, then the older account.
struct KeyOrder {
  bool operator()(const RankKey& a, const RankKey& b) const {
    if (a.value != b.value) return a.value > b.value;
    return a.account < b.account;
  }
};

// GCC's policy-based red-black tree keeps subtree sizes, giving order_of_key / find_by_order in O(log n).
using OrderTree = __gnu_pbds::tree<RankKey, __gnu_pbds::null_type, KeyOrder, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;

}  // namespace

struct RankIndex::Impl {
  OrderTree tree;
  std::unordered_map<AccountNo, int64_t> values;
};

RankIndex::RankIndex() : impl_(std::make_unique<Impl>()) {}
RankIndex::~RankIndex() = default;
RankIndex::RankIndex(RankIndex&&) noexcept = default;
RankIndex& RankIndex::operator=(RankIndex&&) noexcept = default;

void RankIndex::set(AccountNo account, int64_t value) {
  auto [it, inserted] = impl_->values.try_emplace(account, value);
  if (!inserted) {
    if (it->second == value) return;
    impl_->tree.erase(RankKey{it->second, account});
    it->second = value;
  }
  impl_->tree.insert(RankKey{value, account});
}

std::size_t RankIndex::size() const { return impl_->values.size(); }

std::optional<int64_t> RankIndex::valueOf(AccountNo account) const {
  auto it = impl_->values.find(account);
  if (it == impl_->values.end()) return std::nullopt;
  return it->second;
}

std::optional<std::size_t> RankIndex::positionOf(AccountNo account) const {
  auto it = impl_->values.find(account);
  if (it == impl_->values.end()) return std::nullopt;
  return impl_->tree.order_of_key(RankKey{it->second, account});
}

std::size_t RankIndex::positionFor(AccountNo account, int64_t value) const {
  return impl_->tree.order_of_key(RankKey{value, account});
}

std::vector<RankedValue> RankIndex::range(std::size_t first, std::size_t count) const {
  std::vector<RankedValue> out;
  const std::size_t n = impl_->tree.size();
  if (first >= n) return out;
  const std::size_t last = std::min(n, first + count);
  out.reserve(last - first);
  auto it = impl_->tree.find_by_order(first);
  for (std::size_t pos = first; pos < last; ++pos, ++it) out.push_back(RankedValue{it->account, it->value, pos});
  return out;
}

std::vector<RankedValue> RankIndex::around(AccountNo account, std::size_t count) const {
  auto pos = positionOf(account);
  if (!pos || count == 0) return {};
  const std::size_t n = impl_->tree.size();
  count = std::min(count, n);
  // Centre on the player (the extra entry of an even count goes after it), then shift back inside the list.
  std::size_t first = *pos >= (count - 1) / 2 ? *pos - (count - 1) / 2 : 0;
  first = std::min(first, n - count);
  return range(first, count);
}

}  // namespace td
