// InProcessBackendService: the BackendService binding that calls the backend of HostedServices in this
// process, through a SimulatedLink (optional latency and jitter). Each answer goes to the App that made the
// call, between frames; requests reach the backend in call order. Every operation takes the same path, the
// server's dispatch table (server/backend_dispatch.h).
//
// The session of the last successful login stays inside the binding and goes with every later request.
// A request runs on the calling App's thread when it reaches the backend (at once without latency): an
// e-mail login or registration hashes the password there, which costs the backend's hash setting once.
#pragma once

#include <memory>
#include <string>

#include "platform/services/backend_service.h"
#include "platform/services/simulated_link.h"
#include "server/hosted_services.h"

namespace td {

class InProcessBackendService final : public BackendService {
 public:
  explicit InProcessBackendService(std::shared_ptr<HostedServices> services, LinkSimulation link = {});
  ~InProcessBackendService() override;

  void invoke(std::shared_ptr<BackendCall> call) override;

 private:
  std::shared_ptr<HostedServices> services_;
  SimulatedLink link_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  std::string session_;  // secret; never leaves the binding
};

}  // namespace td
