/*
 * Checks and reads the house-ad answer, and builds the same framing for the sending side. Parsing
 * narrows the text in steps, from the marks to the payload and then to the identifier and the
 * schedule, and the first step that fails ends it with a reason and no partial data.
 */
#include "contract/house_ad_answer.h"

#include <charconv>

namespace td {

bool isHouseAdAppId(std::string_view id) {
  if (id.empty() || id.size() > 128 || id.front() == '.' || id.find("..") != std::string_view::npos) return false;
  for (unsigned char c : id) {
    // Spelled-out ranges keep the check independent of the locale, which isalnum would not.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<HouseAdData> parseHouseAdAnswer(std::string_view answer, std::string* why) {
  auto fail = [why](const char* reason) -> std::optional<HouseAdData> {
    if (why) *why = reason;
    return std::nullopt;
  };
  const size_t begin = answer.find(kHouseAdBegin);
  if (begin == std::string_view::npos) return fail("no API_DATA_BEGIN mark");
  const size_t start = begin + kHouseAdBegin.size();
  // The payload ends at the end mark (the answer's last line break and anything after the mark are not
  // part of it), so an answer without its final line break still reads whole.
  const size_t end = answer.find(kHouseAdEnd, start);
  if (end == std::string_view::npos) return fail("no API_DATA_END mark");
  const std::string_view payload = answer.substr(start, end - start);
  const size_t semicolon = payload.find(';');
  if (semicolon == std::string_view::npos) return fail("no ';' between the app and its show counts");
  HouseAdData data;
  data.storeAppID = std::string(payload.substr(0, semicolon));
  if (!isHouseAdAppId(data.storeAppID)) return fail("the app identifier is not a package name");
  std::string_view schedule = payload.substr(semicolon + 1);
  // A further ';' ends the schedule, so in "com.example.other;3-7;x" the "x" is ignored.
  if (const size_t more = schedule.find(';'); more != std::string_view::npos) schedule = schedule.substr(0, more);
  size_t from = 0;
  for (;;) {
    const size_t dash = schedule.find('-', from);
    const std::string_view part = schedule.substr(from, dash == std::string_view::npos ? dash : dash - from);
    int n = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // Each part must be a number through to its end: "3-7" gives 3 and 7, while "3-", "3--7", "3
    // -7" and a number too large for int fail. As '-' separates the parts, no count can be
    // negative.
    if (part.empty() || ec != std::errc() || ptr != part.data() + part.size())
      return fail("a show count is not a whole number");
    data.frames.emplace_back(part);
    data.adsShowed.push_back(n);
    if (dash == std::string_view::npos) break;
    from = dash + 1;
  }
  return data;
}

std::string houseAdAnswer(std::string_view payload) {
  std::string out(kHouseAdBegin);
  out += payload;
  out += kHouseAdEnd;
  out += '\n';
  return out;
}

}  // namespace td
