// InProcessRoomService: the RoomService binding that talks to the room hub of HostedServices in this
// process, through a SimulatedLink (optional latency and jitter). Several Apps, each with its own binding,
// share one HostedServices: that is how multi-device tests and the embedded game meet in rooms. Everything
// else (the room copy, pausing, ordering) is RoomServiceClient's.
#pragma once

#include <memory>

#include "platform/services/room_service_client.h"
#include "server/hosted_services.h"

namespace td {

class InProcessRoomService final : public RoomServiceClient {
 public:
  explicit InProcessRoomService(std::shared_ptr<HostedServices> services, LinkSimulation link = {});
};

}  // namespace td
