// Checks the token a client presents to the room hub or the chat hub: it must have been issued by the
// backend (getRoomServiceToken) to exactly the user id the client connects as, for the application the
// client connects to (when the hub names one), and not have expired.
// The backend implements it; the hubs only hold a reference, so they never see how tokens are stored.
#pragma once

#include <string_view>

namespace td {

class AccessTokenVerifier {
 public:
  virtual ~AccessTokenVerifier() = default;
  // `appId`: the application id the token must have been issued for; empty: any. Must be safe to call from
  // any thread; must not call back into a hub.
  virtual bool verifyAccessToken(std::string_view userId, std::string_view token, std::string_view appId) = 0;
};

}  // namespace td
