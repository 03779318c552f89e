// HouseAdsEndpoint: where this device's house ads are served — scheme, host and "ServerVelmora/" — provided in
// the App by the program (the game server's address, the embedded listener's, or the operator's setting) and
// read by the ads host when it is built. Absent or empty: no house ads.
#pragma once

#include <string>

namespace td {

struct HouseAdsEndpoint {
  std::string mainUrl;
};

// The house-ads base on the game server `serverUrl` (ws://H:P -> http://H:P/ServerVelmora/, wss -> https);
// empty when it is no ws or wss address.
std::string houseAdsUrlOfServer(const std::string& serverUrl);

}  // namespace td
