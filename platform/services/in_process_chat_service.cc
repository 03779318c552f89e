/*
 * Builds a ChatServiceClient whose link talks to the hosted chat hub.
 */
#include "platform/services/in_process_chat_service.h"

#include "server/hub_links.h"

namespace td {

InProcessChatService::InProcessChatService(std::shared_ptr<HostedServices> services, LinkSimulation link)
    : ChatServiceClient(
          [hub = services.get()](ChatHubListener& listener, RefusalHandler onRefused) {
            // The raw pointer suffices because the client also gets services as its owner and
            // releases the link first.
            return std::make_unique<HubChatLink>(hub->chatHub(), listener, std::move(onRefused));
          },
          link, services) {}

}  // namespace td
