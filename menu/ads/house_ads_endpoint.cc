/*
 * Turns a ws or wss server address into the house-ads base by swapping the scheme and keeping only
 * the authority.
 */
#include "menu/ads/house_ads_endpoint.h"

#include "contract/house_ad_answer.h"

namespace td {

std::string houseAdsUrlOfServer(const std::string& serverUrl) {
  std::string scheme;
  size_t rest = 0;
  if (serverUrl.rfind("ws://", 0) == 0) scheme = "http://", rest = 5;
  else if (serverUrl.rfind("wss://", 0) == 0) scheme = "https://", rest = 6;
  else return {};
  std::string authority = serverUrl.substr(rest);
  // "h:9/play?x" is cut to "h:9"; without a delimiter the whole rest stays.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.empty()) return {};
  return scheme + authority + "/" + std::string(kHouseAdsBasePath);
}

}  // namespace td
