// IdTokenVerifier: the backend's check of the ID token a player brings from the configured identity
// provider (OpenID Connect). A token is believed only when all of these hold:
//   - it is a compact JWT whose header names alg "RS256" and a key id ("kid") the provider publishes;
//   - its RS256 signature verifies against that key;
//   - "iss" is exactly the configured issuer, "aud" names the configured client id (and, with several
//     audiences, "azp" is the client id);
//   - "exp" is in the future and "iat"/"nbf" not in the future, each within `leewaySeconds`;
//   - "sub" is a non-empty text. The social user id is that "sub".
// The keys come from the provider's published set: the discovery document at
// ISSUER/.well-known/openid-configuration names "jwks_uri" (its "issuer" must match too). They are cached;
// an unknown key id fetches the set again, at most once per `refetchIntervalSeconds`, so a flood of forged
// tokens cannot turn into a flood of requests to the provider. Nothing of the token is ever logged.
//
// Settings: issuer, clientId (both required), leewaySeconds [60], refetchIntervalSeconds [60]. Fetching is
// injected (the programs hand in an HTTP client), so this file does no I/O of its own. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/service_clock.h"
#include "server/social_token_verifier.h"

namespace td {

struct IdTokenVerifierSettings {
  std::string issuer;
  std::string clientId;
  int64_t leewaySeconds = 60;
  int64_t refetchIntervalSeconds = 60;
};

class IdTokenVerifier final : public SocialTokenVerifier {
 public:
  // The body of a successful GET of `url`, or nullopt (with `why`) when it failed.
  using Fetch = std::function<std::optional<std::string>(const std::string& url, std::string* why)>;
  using ProblemSink = std::function<void(const std::string&)>;

  IdTokenVerifier(IdTokenVerifierSettings settings, const ServiceClock& clock, Fetch fetch, ProblemSink log = {});
  ~IdTokenVerifier() override;

  std::optional<std::string> socialUserIdFor(std::string_view idToken) override;

  // Fetches the provider's keys now when none are held yet: a program that checks tokens on a thread that
  // must not wait (the game's own, with the services embedded) calls it on a thread of its own at its start,
  // so that the first login finds the keys. A failed fetch here does not hold back the first login's own.
  void fetchKeysAhead();

 private:
  struct Key;
  // The key of `kid`, fetching the set when it is unknown and the last fetch is old enough.
  std::shared_ptr<Key> keyFor(const std::string& kid);
  bool refreshKeys();
  void problem(const std::string& line) const;

  IdTokenVerifierSettings settings_;
  const ServiceClock& clock_;
  Fetch fetch_;
  ProblemSink log_;
  std::mutex mutex_;
  std::string jwksUri_;
  std::map<std::string, std::shared_ptr<Key>> keys_;
  int64_t lastFetchMs_ = INT64_MIN;
};

}  // namespace td
