/*
 * Registers the three in-process bindings with one App, all built on the same hosted services and
 * link settings.
 */
#include "platform/services/in_process_services.h"

#include "platform/engine/app.h"
#include "platform/services/in_process_backend_service.h"
#include "platform/services/in_process_chat_service.h"
#include "platform/services/in_process_room_service.h"

namespace td {

void installInProcessServices(App& app, std::shared_ptr<HostedServices> services, LinkSimulation link) {
  app.provide<BackendService>(std::make_shared<InProcessBackendService>(services, link));
  app.provide<RoomService>(std::make_shared<InProcessRoomService>(services, link));
  // Only this last use may move the pointer, as the two bindings above needed copies.
  app.provide<ChatService>(std::make_shared<InProcessChatService>(std::move(services), link));
}

}  // namespace td
