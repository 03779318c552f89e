/*
 * Checks an OpenID Connect ID token and gives back its subject, or nullopt with a logged reason.
 * socialUserIdFor() decodes the token, gets the public key for its kid from keyFor(), verifies the
 * RS256 signature and only then judges the claims. keyFor() answers from keys_ and fetches the
 * provider's key set when the kid is unknown, with a set pause between fetches. mutex_ guards
 * keys_, jwksUri_ and the fetch time, and refreshKeys() relies on its caller holding it.
 */
#include "server/id_token_verifier.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <nlohmann/json.hpp>

#include "contract/id_token.h"

namespace td {

// Owns its EVP_PKEY. Held by shared_ptr, so a signature check can go on with a key that a refresh
// has just dropped from keys_.
struct IdTokenVerifier::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

// An RSA public key from the JWK's base64url modulus and exponent; null when they do not make one.
EVP_PKEY* rsaKeyFrom(const std::string& n64, const std::string& e64) {
  auto n = base64UrlDecode(n64);
  auto e = base64UrlDecode(e64);
  if (!n || !e || n->size() < 256 || e->empty() || e->size() > 8) return nullptr;  // at least 2048 bits
  BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), static_cast<int>(n->size()), nullptr);
  BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), static_cast<int>(e->size()), nullptr);
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM* params = nullptr;
  EVP_PKEY* pkey = nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  // The builder keeps pointers to bn and be until OSSL_PARAM_BLD_to_param, so they are freed only
  // at the end. A failed step ends the chain, and the frees below accept null, so one cleanup
  // serves every outcome.
  if (bn && be && bld && ctx && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn) &&
      OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be) && (params = OSSL_PARAM_BLD_to_param(bld)) &&
      EVP_PKEY_fromdata_init(ctx) > 0) {
    if (EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_PUBLIC_KEY, params) <= 0) pkey = nullptr;
  }
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  BN_free(bn);
  BN_free(be);
  return pkey;
}

bool verifyRs256(EVP_PKEY* key, const std::string& input, const std::string& signature) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  // EVP_DigestVerify gives 0 for a mismatch and may give a negative value for an error, so only 1
  // counts as valid.
  const bool ok = md && EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                  EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                   reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
  EVP_MD_CTX_free(md);
  return ok;
}

std::optional<int64_t> timeClaim(const nlohmann::json& claims, const char* name) {
  auto it = claims.find(name);
  if (it == claims.end() || !it->is_number()) return std::nullopt;
  // A fractional time is legal in a JWT and is cut to whole seconds: 1000.9 becomes 1000.
  return it->is_number_integer() ? it->get<int64_t>() : static_cast<int64_t>(it->get<double>());
}

std::string withoutTrailingSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

IdTokenVerifier::IdTokenVerifier(IdTokenVerifierSettings settings, const ServiceClock& clock, Fetch fetch,
                                 ProblemSink log)
    : settings_(std::move(settings)), clock_(clock), fetch_(std::move(fetch)), log_(std::move(log)) {}

IdTokenVerifier::~IdTokenVerifier() = default;

void IdTokenVerifier::problem(const std::string& line) const {
  if (log_) log_(line);
}

bool IdTokenVerifier::refreshKeys() {
  // Set before the fetch, so a failed attempt also starts the wait that keyFor() enforces.
  lastFetchMs_ = clock_.nowMillis();
  std::string why;
  // Discovery runs until it succeeds once; later refreshes go straight to the stored key address.
  if (jwksUri_.empty()) {
    const std::string url = withoutTrailingSlash(settings_.issuer) + "/.well-known/openid-configuration";
    auto body = fetch_(url, &why);
    if (!body) {
      problem("Identity provider discovery failed: " + why);
      return false;
    }
    const auto doc = nlohmann::json::parse(*body, nullptr, false);
    if (!doc.is_object() || textClaim(doc, "issuer") != settings_.issuer) {
      problem("Identity provider discovery document refused: not an object naming the configured issuer");
      return false;
    }
    const std::string uri = textClaim(doc, "jwks_uri");
    if (uri.rfind("https://", 0) != 0 && uri.rfind("http://", 0) != 0) {
      problem("Identity provider discovery document refused: no http(s) jwks_uri");
      return false;
    }
    jwksUri_ = uri;
  }
  auto body = fetch_(jwksUri_, &why);
  if (!body) {
    problem("Identity provider keys could not be fetched: " + why);
    return false;
  }
  const auto doc = nlohmann::json::parse(*body, nullptr, false);
  if (!doc.is_object() || !doc.contains("keys") || !doc["keys"].is_array()) {
    problem("Identity provider key set refused: no \"keys\" list");
    return false;
  }
  std::map<std::string, std::shared_ptr<Key>> keys;
  for (const auto& jwk : doc["keys"]) {
    if (!jwk.is_object() || textClaim(jwk, "kty") != "RSA") continue;
    const std::string use = textClaim(jwk, "use");
    const std::string alg = textClaim(jwk, "alg");
    // Both fields are optional in a JWK, so a key without them is kept; only a contrary value
    // rules it out.
    if ((!use.empty() && use != "sig") || (!alg.empty() && alg != "RS256")) continue;
    const std::string kid = textClaim(jwk, "kid");
    auto key = std::make_shared<Key>();
    key->pkey = rsaKeyFrom(textClaim(jwk, "n"), textClaim(jwk, "e"));
    if (!key->pkey) {
      problem("Identity provider key \"" + kid + "\" dropped: not a usable RSA public key");
      continue;
    }
    keys[kid] = std::move(key);
  }
  // Swapped in only after the whole set was read: a failure above leaves the old keys in use.
  keys_ = std::move(keys);
  return true;
}

void IdTokenVerifier::fetchKeysAhead() {
  std::lock_guard lock(mutex_);
  if (!keys_.empty()) return;
  // A failed early fetch must not make the first token wait out the interval, so the fetch time is
  // reset.
  if (!refreshKeys()) lastFetchMs_ = INT64_MIN;
}

std::shared_ptr<IdTokenVerifier::Key> IdTokenVerifier::keyFor(const std::string& kid) {
  std::lock_guard lock(mutex_);
  if (auto it = keys_.find(kid); it != keys_.end()) return it->second;
  const int64_t now = clock_.nowMillis();
  // INT64_MIN stands for no fetch to wait for and is tested first, because subtracting it would
  // overflow. Otherwise the pause keeps unknown kids from causing a fetch per token.
  if (lastFetchMs_ != INT64_MIN && now - lastFetchMs_ < settings_.refetchIntervalSeconds * 1000) return nullptr;
  if (!refreshKeys()) return nullptr;
  auto it = keys_.find(kid);
  return it == keys_.end() ? nullptr : it->second;
}

std::optional<std::string> IdTokenVerifier::socialUserIdFor(std::string_view idToken) {
  const auto refuse = [this](const std::string& why) -> std::optional<std::string> {
    problem("ID token refused: " + why);
    return std::nullopt;
  };
  std::string why;
  auto token = decodeCompactToken(idToken, &why);
  if (!token) return refuse(why);
  if (textClaim(token->header, "alg") != "RS256") return refuse("its algorithm is not RS256");
  const std::string kid = textClaim(token->header, "kid");
  auto key = keyFor(kid);
  if (!key) return refuse("the provider publishes no key \"" + kid + "\"");
  if (!verifyRs256(key->pkey, token->signingInput, token->signature)) return refuse("the signature does not verify");
  const auto& c = token->claims;
  if (textClaim(c, "iss") != settings_.issuer) return refuse("another issuer");
  if (!audienceNames(c, settings_.clientId)) return refuse("another audience");
  if (c.contains("aud") && c["aud"].is_array() && c["aud"].size() > 1 && textClaim(c, "azp") != settings_.clientId)
    return refuse("several audiences and another authorised party");
  const int64_t now = clock_.nowMillis() / 1000;
  const auto exp = timeClaim(c, "exp");
  if (!exp) return refuse("no expiry");
  // With exp 1000 and a leeway of 60, the token passes at 1059 and is refused at 1060.
  if (*exp + settings_.leewaySeconds <= now) return refuse("expired");
  // iat and nbf may be missing, or not numbers, and are then skipped; with nbf 1000 and a leeway
  // of 60 the token passes from 940 on.
  if (auto iat = timeClaim(c, "iat"); iat && *iat - settings_.leewaySeconds > now) return refuse("issued in the future");
  if (auto nbf = timeClaim(c, "nbf"); nbf && *nbf - settings_.leewaySeconds > now) return refuse("not valid yet");
  const std::string sub = textClaim(c, "sub");
  if (sub.empty()) return refuse("no subject");
  return sub;
}

}  // namespace td
