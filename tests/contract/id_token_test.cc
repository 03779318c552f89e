// The compact-token reading both ends share: base64url against known vectors and the refusals of text that
// is not a token, and the audience claim in both of its forms.
#include <gtest/gtest.h>

#include "contract/id_token.h"

namespace td {
namespace {

// Checks the base64url coding in both directions, then uses the same encoder to turn readable JSON
// into tokens. The accepted token's claims go on to textClaim and audienceNames. Each refused
// token must also leave a reason in why.
TEST(IdToken, Base64UrlKnownVectorsAndRefusals) {
  // The bytes fb ff split into the six-bit values 62, 63 and 60, giving "-_8", so the last vector
  // covers both characters that differ from plain base64.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff", "-_8"}};
  for (const auto& [raw, coded] : vectors) {
    EXPECT_EQ(base64UrlEncode(raw), coded);
    EXPECT_EQ(base64UrlDecode(coded), raw);
  }
  // A lone "a" carries six bits, too few for one byte.
  for (const char* bad : {"Zg==", "Zm9v+", "Zm/v", "a", "Zm 9v"}) EXPECT_FALSE(base64UrlDecode(bad)) << bad;
}

TEST(IdToken, OnlyThreePartsOfJsonObjectsAreAToken) {
  const std::string header = base64UrlEncode(R"({"alg":"RS256"})");
  const std::string claims = base64UrlEncode(R"({"sub":"u","aud":["a","game"]})");
  auto token = decodeCompactToken(header + "." + claims + "." + base64UrlEncode("sig"));
  ASSERT_TRUE(token);
  EXPECT_EQ(token->signingInput, header + "." + claims);
  EXPECT_EQ(token->signature, "sig");
  EXPECT_EQ(textClaim(token->claims, "sub"), "u");
  EXPECT_TRUE(audienceNames(token->claims, "game"));
  EXPECT_FALSE(audienceNames(token->claims, "gam"));
  EXPECT_TRUE(audienceNames(nlohmann::json{{"aud", "game"}}, "game"));
  EXPECT_FALSE(audienceNames(nlohmann::json{{"aud", 7}}, "game"));

  const std::string notObject = base64UrlEncode("[1]");
  // In order: two parts, four parts, a list as header, a list as claims, a signature outside the
  // alphabet, three empty parts.
  for (const std::string& bad : {header + "." + claims, header + "." + claims + ".x.y", notObject + "." + claims + ".",
                                 header + "." + notObject + ".", header + "." + claims + ".+/", std::string("..")}) {
    std::string why;
    EXPECT_FALSE(decodeCompactToken(bad, &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
}  // namespace td
