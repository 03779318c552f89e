/*
 * Checks text in a fixed order, size first, then UTF-8, then control characters, and reports only
 * the first rule broken. checkText drives the two scans, which keep no state and can be called
 * alone. Limits count bytes, not characters.
 */
#include "server/text_checks.h"

#include <fmt/format.h>

namespace td {

bool isValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    uint32_t cp;
    // The lead byte's high bits give the length and its low bits start the code point: 0xE2 0x82
    // 0xAC starts as 0x2, then grows to 0x82 and 0x20AC.
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Must come before the loop below, which would otherwise read past the view when a sequence is
    // cut off at its end.
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool hasControlCharacters(std::string_view text) {
  // Unsigned matters: as negative signed chars, the bytes of multi-byte characters would compare
  // below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::optional<ServiceError> checkText(std::string_view what, std::string_view value, std::size_t minBytes,
                                      std::size_t maxBytes, bool allowControl) {
  if (value.size() < minBytes) {
    return serviceError(
        ServiceErrorCode::InvalidRequest,
        minBytes == 1 ? fmt::format("{} is empty", what) : fmt::format("{} is shorter than {} bytes", what, minBytes));
  }
  if (value.size() > maxBytes)
    return serviceError(ServiceErrorCode::InvalidRequest, fmt::format("{} is longer than {} bytes", what, maxBytes));
  if (!isValidUtf8(value))
    return serviceError(ServiceErrorCode::InvalidRequest, fmt::format("{} is not valid UTF-8", what));
  if (!allowControl && hasControlCharacters(value))
    return serviceError(ServiceErrorCode::InvalidRequest, fmt::format("{} holds control characters", what));
  return std::nullopt;
}

}  // namespace td
