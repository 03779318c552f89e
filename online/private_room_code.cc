/*
 * Draws and checks the digit codes that name private rooms.
 */
#include "online/private_room_code.h"

#include "platform/engine/random.h"

namespace td::online {

std::string drawPrivateRoomCode(Random& random) {
  std::string code;
  code.reserve(kPrivateRoomCodeLength);
  // The upper bound is exclusive, so draws run from 0 to 9 and '0' + 9 gives '9'.
  for (int i = 0; i < kPrivateRoomCodeLength; ++i) code += static_cast<char>('0' + random.Range(0, 10));
  return code;
}

bool isPrivateRoomCode(std::string_view text) {
  if (text.size() != static_cast<size_t>(kPrivateRoomCodeLength)) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace td::online
