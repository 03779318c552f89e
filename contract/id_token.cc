/*
 * Encodes and decodes unpadded base64url and splits a compact token into its parsed parts.
 * decodeCompactToken sends header and payload through objectOf, which decodes and then parses,
 * while the signature is only decoded to raw bytes. audienceNames and textClaim read single claims
 * and treat a missing or wrongly typed one as no match or empty text.
 */
#include "contract/id_token.h"

#include <array>

namespace td {

namespace {
// A character's position is its six-bit value and must agree with sextet, which does the reverse.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

std::optional<nlohmann::json> objectOf(std::string_view part) {
  auto bytes = base64UrlDecode(part);
  if (!bytes) return std::nullopt;
  // With exceptions off, bad JSON comes back as a discarded value, tested below.
  nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}
}  // namespace

std::string base64UrlEncode(std::string_view bytes) {
  std::string out;
  size_t i = 0;
  // Adding to i, rather than subtracting from the unsigned size, avoids wrapping for inputs
  // shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left over gives two characters and two give three, with zero bits filling the last:
  // "M" (77) becomes "TQ".
  if (bytes.size() - i == 1) {
    const unsigned v = (unsigned char)bytes[i] << 16;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
  } else if (bytes.size() - i == 2) {
    const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
  }
  return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  // A single character beyond the groups of four carries six bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const int v = sextet(c);
    if (v < 0) return std::nullopt;
    buffer = buffer << 6 | static_cast<unsigned>(v);
    bits += 6;
    // bits counts what is not yet written. For "TQ", 19 and 16 make 1232, and shifting off the 4
    // spare bits gives 77, "M".
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(buffer >> bits & 0xff);
    }
  }
  return out;
}

std::optional<CompactToken> decodeCompactToken(std::string_view token, std::string* why) {
  const auto fail = [why](const char* reason) -> std::optional<CompactToken> {
    if (why) *why = reason;
    return std::nullopt;
  };
  const size_t a = token.find('.');
  const size_t b = a == std::string_view::npos ? a : token.find('.', a + 1);
  if (b == std::string_view::npos || token.find('.', b + 1) != std::string_view::npos)
    return fail("not three dot-separated parts");
  CompactToken t;
  auto header = objectOf(token.substr(0, a));
  if (!header) return fail("the header is not a base64url JSON object");
  auto claims = objectOf(token.substr(a + 1, b - a - 1));
  if (!claims) return fail("the payload is not a base64url JSON object");
  auto signature = base64UrlDecode(token.substr(b + 1));
  if (!signature) return fail("the signature is not base64url");
  t.header = std::move(*header);
  t.claims = std::move(*claims);
  // Cut from the token itself, since writing the parsed JSON out again could change its bytes.
  t.signingInput = std::string(token.substr(0, b));
  t.signature = std::move(*signature);
  return t;
}

bool audienceNames(const nlohmann::json& claims, std::string_view clientId) {
  auto it = claims.find("aud");
  if (it == claims.end()) return false;
  if (it->is_string()) return it->get_ref<const std::string&>() == clientId;
  if (!it->is_array()) return false;
  for (const auto& a : *it)
    if (a.is_string() && a.get_ref<const std::string&>() == clientId) return true;
  return false;
}

std::string textClaim(const nlohmann::json& claims, const char* name) {
  auto it = claims.find(name);
  return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace td
