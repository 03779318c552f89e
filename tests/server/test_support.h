// Small fixtures shared by the server tests: a temporary data folder, a social-token verifier with fixed
// tokens, a verifier with fixed room tokens, and backend settings that hash at the minimum cost.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "server/access_token_verifier.h"
#include "server/backend.h"
#include "server/social_token_verifier.h"

namespace td::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "td-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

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

inline BackendSettings testBackendSettings() {
  BackendSettings s;
  s.titleId = kTitle;
  s.roomAppId = kAppId;
  s.passwordHash = PasswordHashSettings::minimum();
  return s;
}

}  // namespace td::testing
