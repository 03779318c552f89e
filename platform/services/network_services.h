// The network bindings: RoomService, BackendService and ChatService of one App, all speaking to
// tumbledash-server over one ServerConnection. The room and chat services are the same clients as in-process
// (RoomServiceClient, ChatServiceClient) over links that turn each verb into a protocol message; the backend
// binding sends every operation the same way. installNetworkServices() is what `--server URL` picks.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/services/backend_service.h"
#include "platform/services/server_connection.h"

namespace td {

class App;

class NetworkBackendService final : public BackendService {
 public:
  explicit NetworkBackendService(std::shared_ptr<ServerConnection> connection);
  ~NetworkBackendService() override;
  void invoke(std::shared_ptr<BackendCall> call) override;
  // Kept by the connection, which runs it on the App that set it when a new socket needs the session.
  void setSignInAgain(std::function<bool()> signIn) override;

 private:
  std::shared_ptr<ServerConnection> connection_;
};

// Installs the three network bindings into `app`. Returns why not (the address is refused: malformed, or
// plain ws:// to a remote host without allowInsecure) and installs nothing then.
std::optional<std::string> installNetworkServices(App& app, const ServerConnectionSettings& settings);

}  // namespace td
