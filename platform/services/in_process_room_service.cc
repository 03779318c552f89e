/*
 * Builds a RoomServiceClient whose link talks to the hosted room hub.
 */
#include "platform/services/in_process_room_service.h"

#include "server/hub_links.h"

namespace td {

InProcessRoomService::InProcessRoomService(std::shared_ptr<HostedServices> services, LinkSimulation link)
    : RoomServiceClient(
          [hub = services.get()](RoomHubListener& listener, RefusalHandler onRefused) {
            // The link gets the hub by reference; the shared pointer to the services goes to the
            // base class.
            return std::make_unique<HubRoomLink>(hub->roomHub(), listener, std::move(onRefused));
          },
          link, services) {}

}  // namespace td
