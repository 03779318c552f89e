// Installs the in-process bindings of the hosted services into one App: its RoomService, BackendService
// and ChatService all talk to `services`, which any number of Apps may share (one process, many devices).
// `link` sets the simulated latency and jitter of all three; give each device its own link seed so that the
// devices' delays differ.
#pragma once

#include <memory>

#include "platform/services/simulated_link.h"
#include "server/hosted_services.h"

namespace td {

class App;

void installInProcessServices(App& app, std::shared_ptr<HostedServices> services, LinkSimulation link = {});

}  // namespace td
