// HouseAdsListener: the house ads of the embedded services, over HTTP on a loopback port of its own. The game
// fetches house ads by address with the same downloads whatever serves them, so the embedded default serves
// them the way tumbledash-server does: the same HouseAds behind the same HTTP edge (WebSocketServer), bound
// to 127.0.0.1 on a free port, taking no WebSocket sessions. Stopped by its destructor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/house_ads.h"

namespace td {

class HouseAdsListener {
 public:
  // Starts listening; throws std::runtime_error when it cannot.
  HouseAdsListener(HouseAdsSettings settings, HouseAds::LogLine log);
  ~HouseAdsListener();
  HouseAdsListener(const HouseAdsListener&) = delete;
  HouseAdsListener& operator=(const HouseAdsListener&) = delete;

  uint16_t port() const;
  // "http://127.0.0.1:PORT/ServerVelmora/": what the game's house-ad front is given.
  std::string mainUrl() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace td
