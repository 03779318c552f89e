// Checks the token a client presents to the room hub or the chat hub: it must have been issued by the
// backend (getRoomServiceToken) to exactly the user id the client connects as, and not have expired.
// The backend implements it; the hubs only hold a reference, so they never see how tokens are stored.
#pragma once

#include <string_view>

namespace td {

class AccessTokenVerifier {
 public:
  virtual ~AccessTokenVerifier() = default;
  // Must be safe to call from any thread; must not call back into a hub.
  virtual bool verifyAccessToken(std::string_view userId, std::string_view token) = 0;
};

}  // namespace td
