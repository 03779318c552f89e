/*
 * Puts a WebSocketServer of its own in front of HouseAds: a GET goes from the server to the
 * handler and on to HouseAds::answer. The constructor starts the server and the destructor stops
 * it, so the port and the URL hold for the life of the object.
 */
#include "server/net/house_ads_listener.h"

#include "contract/house_ad_answer.h"
#include "server/net/websocket_server.h"

namespace td {

namespace {
// Plain GETs only: a WebSocket that opens here is closed at once.
class HouseAdsHandler final : public WebSocketHandler {
 public:
  explicit HouseAdsHandler(const HouseAds& ads) : ads_(ads) {}
  void onOpen(const std::shared_ptr<WebSocketSession>& session) override { session->close(1008, "house ads only"); }
  void onMessage(const std::shared_ptr<WebSocketSession>&, std::string) override {}
  void onClose(const std::shared_ptr<WebSocketSession>&, const std::string&) override {}
  HttpAnswer onHttpGet(const std::string& target) override {
    if (auto a = ads_.answer(target)) return {a->status, std::move(a->contentType), std::move(a->body)};
    // A target HouseAds has no answer for gets the default HttpAnswer.
    return {};
  }

 private:
  const HouseAds& ads_;
};
}  // namespace

struct HouseAdsListener::Impl {
  Impl(HouseAdsSettings settings, HouseAds::LogLine log)
      : ads(std::move(settings), std::move(log)), handler(ads), server(serverSettings(), handler) {}
  static WebSocketServerSettings serverSettings() {
    WebSocketServerSettings s;
    s.host = "127.0.0.1";
    // Port 0 lets the system pick a free port; port() reads back the one really bound.
    s.port = 0;
    s.threads = 1;
    s.maxSessions = 4;
    return s;
  }
  // The order of these members matters: handler refers to ads and server to handler, so each is
  // built after what it uses and destroyed before it.
  HouseAds ads;
  HouseAdsHandler handler;
  WebSocketServer server;
};

HouseAdsListener::HouseAdsListener(HouseAdsSettings settings, HouseAds::LogLine log)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(log))) {
  impl_->server.start();
}

HouseAdsListener::~HouseAdsListener() {
  if (impl_) impl_->server.stop();
}

uint16_t HouseAdsListener::port() const { return impl_->server.port(); }

std::string HouseAdsListener::mainUrl() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/" + std::string(kHouseAdsBasePath);
}

}  // namespace td
