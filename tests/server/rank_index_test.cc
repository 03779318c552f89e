// The leaderboard's rank cache against a plain sort, over a seeded sequence of inserts and moves, and the
// window that "around" picks near both ends of the list.
#include "server/rank_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace td {
namespace {

std::vector<std::pair<int64_t, AccountNo>> sorted(const std::map<AccountNo, int64_t>& values) {
  std::vector<std::pair<int64_t, AccountNo>> out;
  for (auto [account, value] : values) out.emplace_back(value, account);
  std::sort(out.begin(), out.end(),
            [](auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  return out;
}

TEST(RankIndex, AgreesWithASortAfterEveryChange) {
  std::mt19937_64 gen(12345);
  RankIndex index;
  std::map<AccountNo, int64_t> truth;
  for (int step = 0; step < 3000; ++step) {
    const AccountNo account = 1 + static_cast<AccountNo>(gen() % 200);
    const int64_t value = static_cast<int64_t>(gen() % 50);  // many ties
    index.set(account, value);
    truth[account] = value;
    if (step % 97 != 0) continue;
    const auto expected = sorted(truth);
    ASSERT_EQ(index.size(), expected.size());
    const auto all = index.range(0, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(all[i].position, i);
      ASSERT_EQ(all[i].value, expected[i].first);
      ASSERT_EQ(all[i].account, expected[i].second);
      ASSERT_EQ(index.positionOf(expected[i].second), i);
    }
  }
}

TEST(RankIndex, AroundIsCentredAndStaysInsideTheList) {
  RankIndex index;
  for (AccountNo a = 1; a <= 10; ++a) index.set(a, 100 - a);  // account a sits at position a - 1
  struct Case {
    AccountNo account;
    std::size_t count;
    std::size_t firstPosition;
    std::size_t size;
  };
  const Case cases[] = {
      {5, 1, 4, 1},    // count 1: the player alone
      {5, 3, 3, 3},    // one on each side
      {5, 4, 3, 4},    // the extra one goes after
      {1, 5, 0, 5},    // at the top: shifted down
      {10, 5, 5, 5},   // at the bottom: shifted up
      {3, 50, 0, 10},  // more than there are
  };
  for (const Case& c : cases) {
    const auto window = index.around(c.account, c.count);
    ASSERT_EQ(window.size(), c.size) << "account " << c.account << " count " << c.count;
    EXPECT_EQ(window.front().position, c.firstPosition) << "account " << c.account << " count " << c.count;
    EXPECT_TRUE(std::any_of(window.begin(), window.end(), [&](auto& r) { return r.account == c.account; }));
  }
  EXPECT_TRUE(index.around(99, 3).empty());
}

}  // namespace
}  // namespace td
