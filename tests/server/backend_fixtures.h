// Small fixtures shared by the server tests: a social-token verifier with fixed tokens, a verifier with fixed
// room tokens, backend settings that hash at the minimum cost, a store's account row (and the temporary data
// folder they use).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "server/access_token_verifier.h"
#include "server/backend.h"
#include "server/social_token_verifier.h"
#include "server/store.h"
#include "test_support.h"

namespace td::testing {

struct FakeSocialVerifier : SocialTokenVerifier {
  std::map<std::string, std::string> socialIdByToken;
  std::optional<std::string> socialUserIdFor(std::string_view accessToken) override {
    auto it = socialIdByToken.find(std::string(accessToken));
    if (it == socialIdByToken.end()) return std::nullopt;
    return it->second;
  }
};

// Accepts exactly token "T-<user>" for user <user>, or "T-<user>@<app>" for user <user> and application <app>.
struct FixedTokens : AccessTokenVerifier {
  bool verifyAccessToken(std::string_view userId, std::string_view token, std::string_view appId) override {
    if (userId.empty()) return false;
    return token == "T-" + std::string(userId) || token == "T-" + std::string(userId) + "@" + std::string(appId);
  }
};

inline constexpr const char* kTitle = "AB12C";
inline constexpr const char* kAppId = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

// The row of a new account whose player id and display name are `playerId`.
inline AccountRow account(const std::string& playerId) {
  AccountRow row;
  row.playerId = playerId;
  row.displayName = playerId;
  row.createdAtMs = 1;
  return row;
}

// What the tests of a store killed or cut off after its fifty acknowledged writes (values 0 to 49) find when
// they open it again: account P1's record and statistic at the last one.
inline void expectLastAcknowledgedWrite(Store& store) {
  auto row = store.findAccount(AccountKey::PlayerId, "P1");
  ASSERT_TRUE(row);
  EXPECT_EQ(store.readUserData(row->no)["Coins"].value, "49");
  int64_t coins = -1;
  store.forEachStatistic([&](const StatisticRow& r) { coins = r.value; });
  EXPECT_EQ(coins, 49);
}

inline BackendSettings testBackendSettings() {
  BackendSettings s;
  s.titleId = kTitle;
  s.roomAppId = kAppId;
  s.passwordHash = PasswordHashSettings::minimum();
  return s;
}

}  // namespace td::testing
