#include "menu/coins_format.h"

namespace td {

std::string formatCoins(int64_t amount) {
  // In unsigned arithmetic so that the most negative amount has a magnitude too.
  uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2) digits.insert(0, "0");
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return amount < 0 ? "-" + out : out;
}

}  // namespace td
