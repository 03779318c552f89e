// InProcessChatService: the ChatService binding that talks to the chat hub of HostedServices in this
// process, through a SimulatedLink (optional latency and jitter). Everything else is ChatServiceClient's.
#pragma once

#include <memory>

#include "platform/services/chat_service_client.h"
#include "server/hosted_services.h"

namespace td {

class InProcessChatService final : public ChatServiceClient {
 public:
  explicit InProcessChatService(std::shared_ptr<HostedServices> services, LinkSimulation link = {});
};

}  // namespace td
