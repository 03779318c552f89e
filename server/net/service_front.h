// ServiceFront: the services of tumbledash-server behind its WebSocket edge. One ClientSession per socket;
// GET /healthz answers "ok" while the server takes players, GET /metrics the counters (ServerMetrics), and
// the house-ads endpoint its paths when one is set (server/house_ads.h).
// Logs one line per connection event (opened, signed in, closed and why), never a token or a password.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/hosted_services.h"
#include "server/house_ads.h"
#include "server/net/backend_workers.h"
#include "server/net/client_session.h"
#include "server/net/server_metrics.h"
#include "server/net/websocket_server.h"

namespace td {

class ServiceFront final : public WebSocketHandler {
 public:
  using LogLine = std::function<void(const std::string& line)>;

  // `services` must outlive the front.
  ServiceFront(HostedServices& services, int workerThreads, LogLine log);
  ~ServiceFront() override;

  void onOpen(const std::shared_ptr<WebSocketSession>& socket) override;
  void onMessage(const std::shared_ptr<WebSocketSession>& socket, std::string text) override;
  void onClose(const std::shared_ptr<WebSocketSession>& socket, const std::string& reason) override;
  HttpAnswer onHttpGet(const std::string& target) override;

  // The drain of a shutdown: every session is told and leaves its rooms; queued backend calls (store writes)
  // finish. The sockets are closed by the WebSocketServer afterwards.
  void shutdown(const std::string& message);

  ServerMetrics& metrics() { return metrics_; }
  // Serves the house ads too; `houseAds` must outlive the front. Set before the server starts.
  void setHouseAds(const HouseAds* houseAds) { houseAds_ = houseAds; }

 private:
  std::shared_ptr<ClientSession> sessionOf(uint64_t id);

  HostedServices& services_;
  LogLine log_;
  ServerMetrics metrics_;
  BackendWorkers workers_;
  std::mutex mutex_;
  std::unordered_map<uint64_t, std::shared_ptr<ClientSession>> sessions_;
  bool draining_ = false;
  const HouseAds* houseAds_ = nullptr;
};

}  // namespace td
