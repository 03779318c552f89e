// How the shop and every coins label write a coin amount: digits grouped by three with a space between the
// groups and at least two digits (1000 -> "1 000", 250000 -> "250 000", 5 -> "05"), a minus sign in front of
// a negative amount.
#pragma once

#include <cstdint>
#include <string>

namespace td {

std::string formatCoins(int64_t amount);

}  // namespace td
