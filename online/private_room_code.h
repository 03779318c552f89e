// Private room codes: the name of a private room, eight characters, each a decimal digit drawn uniformly
// from 0 to 9 (leading zeros included: "00417235" is a code). Friends type it in or receive it with an
// invitation; the room service keys the room by it.
#pragma once

#include <string>
#include <string_view>

namespace td {
class Random;
}

namespace td::online {

inline constexpr int kPrivateRoomCodeLength = 8;

// Eight draws of Random::Range(0, 10).
std::string drawPrivateRoomCode(Random& random);

// Exactly eight decimal digits.
bool isPrivateRoomCode(std::string_view text);

}  // namespace td::online
