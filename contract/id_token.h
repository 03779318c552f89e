// The identity provider's ID token as both ends read it: a compact JSON Web Token (three base64url parts,
// header.payload.signature). The game reads its claims (who signed in, their name and picture) after its own
// token request; the backend checks its signature, issuer, audience and times before it believes any claim
// (server/id_token_verifier.h). Decoding here checks form only, never trust.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace td {

std::string base64UrlEncode(std::string_view bytes);
// nullopt for a character outside the base64url alphabet or an impossible length; padding is refused.
std::optional<std::string> base64UrlDecode(std::string_view text);

struct CompactToken {
  nlohmann::json header;   // an object
  nlohmann::json claims;   // an object
  std::string signingInput;  // "header.payload" as sent: what the signature covers
  std::string signature;     // raw bytes
};

// nullopt (with `why`) when `token` is not three base64url parts whose first two are JSON objects.
std::optional<CompactToken> decodeCompactToken(std::string_view token, std::string* why = nullptr);

// The "aud" claim names `clientId` (it may be one text or a list of texts).
bool audienceNames(const nlohmann::json& claims, std::string_view clientId);

// A text claim, or "" when absent or not a text.
std::string textClaim(const nlohmann::json& claims, const char* name);

}  // namespace td
