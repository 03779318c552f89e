/*
 * Reads a property value as text or as an integer, by testing which alternative the variant holds.
 */
#include "contract/room_types.h"

#include <charconv>

namespace td {

std::string propertyText(const PropertyValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return {};
}

std::optional<int64_t> propertyInt(const PropertyValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return *i;
  if (const auto* s = std::get_if<std::string>(&value)) {
    int64_t out = 0;
    auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
    // The whole text must be the number: "42" gives 42, while "42x" and a value beyond int64_t
    // give nullopt.
    if (ec == std::errc() && end == s->data() + s->size() && !s->empty()) return out;
  }
  return std::nullopt;
}

}  // namespace td
