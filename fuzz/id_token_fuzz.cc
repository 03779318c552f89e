// An ID token as a client hands it to the backend's social login: whatever the bytes, decoding never fails
// hard, base64url round-trips, and the verifier — holding the published keys of a provider whose private key
// the input cannot know — believes nothing.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "contract/id_token.h"
#include "fuzz/fuzz_check.h"
#include "server/id_token_verifier.h"

namespace {

constexpr const char* kIssuer = "https://id.example";

// The published key set of a key made for this run.
std::string keySet() {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  const auto param = [key](const char* name) {
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(key, name, &bn);
    std::string out(BN_num_bytes(bn), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
    BN_free(bn);
    return out;
  };
  nlohmann::json jwk = {{"kty", "RSA"}, {"kid", "k1"}, {"alg", "RS256"},
                        {"n", td::base64UrlEncode(param(OSSL_PKEY_PARAM_RSA_N))},
                        {"e", td::base64UrlEncode(param(OSSL_PKEY_PARAM_RSA_E))}};
  EVP_PKEY_free(key);
  return nlohmann::json{{"keys", {jwk}}}.dump();
}

td::IdTokenVerifier& verifier() {
  static const td::ManualServiceClock clock(1'800'000'000'000);
  static const std::string keys = keySet();
  static td::IdTokenVerifier v(
      td::IdTokenVerifierSettings{kIssuer, "game"}, clock,
      [](const std::string& url, std::string*) -> std::optional<std::string> {
        if (url == std::string(kIssuer) + "/.well-known/openid-configuration")
          return nlohmann::json{{"issuer", kIssuer}, {"jwks_uri", std::string(kIssuer) + "/jwks"}}.dump();
        return keys;
      });
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(td::base64UrlDecode(td::base64UrlEncode(text)) == std::string(text));
  if (auto token = td::decodeCompactToken(text)) {
    FUZZ_CHECK(token->header.is_object() && token->claims.is_object());
    FUZZ_CHECK(text.substr(0, token->signingInput.size()) == token->signingInput);
    (void)td::audienceNames(token->claims, "game");
    (void)td::textClaim(token->claims, "sub");
  }
  FUZZ_CHECK(!verifier().socialUserIdFor(text));
  return 0;
}
