// The token check of the hub harnesses: user "u<i>" holds exactly the token "T-u<i>", for any application.
#pragma once

#include <string>
#include <string_view>

#include "server/access_token_verifier.h"

namespace td::fuzz {

struct FixedTokens : AccessTokenVerifier {
  bool verifyAccessToken(std::string_view userId, std::string_view token, std::string_view) override {
    return !userId.empty() && token == "T-" + std::string(userId);
  }
};

}  // namespace td::fuzz
