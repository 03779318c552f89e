// ServerMetrics: the counters tumbledash-server shows its operator on GET /metrics, in the Prometheus text
// format. Lock-free counters, written by every I/O and worker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace td {

class HostedServices;

struct ServerMetrics {
  std::atomic<int64_t> sessionsOpen{0};
  std::atomic<uint64_t> sessionsTotal{0};
  std::atomic<uint64_t> messagesIn{0};
  std::atomic<uint64_t> messagesOut{0};
  std::atomic<uint64_t> errors{0};             // messages answered with "error" (bad input)
  std::atomic<uint64_t> backendCalls{0};
  std::atomic<uint64_t> backendMicrosTotal{0};  // time of the backend calls (the store's share of a call)
  std::atomic<uint64_t> backendMicrosMax{0};

  void recordBackendCall(uint64_t micros);
  // The whole page, with the hubs' room and connection counts.
  std::string render(HostedServices& services) const;
};

}  // namespace td
