// Turns a social network access token into the social user id it belongs to, for the backend's social login
// and account linking. The social sign-in work provides the implementation (the social-network stand-in);
// without one the backend refuses social logins with NotConfigured.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace td {

class SocialTokenVerifier {
 public:
  virtual ~SocialTokenVerifier() = default;
  // The social user id, or nullopt for a token that is unknown, expired or forged. Thread-safe.
  virtual std::optional<std::string> socialUserIdFor(std::string_view accessToken) = 0;
};

}  // namespace td
