// The network server's frames as any client may send them: each line of the input is one text frame to one
// ClientSession (the server's protocol front, without a socket) over real services. Nothing fails hard;
// everything the session writes back is JSON; the session ticket never leaves the server.
#include <cstdint>
#include <string>

#include "contract/wire_coding.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "server/hosted_services.h"
#include "server/net/backend_workers.h"
#include "server/net/client_session.h"
#include "server/net/server_metrics.h"

namespace {

using namespace td;

struct Server {
  Server() {
    const auto folder = td::fuzz::scratchFolder() / "services";
    std::filesystem::create_directories(folder);
    HostedServicesSettings s;
    s.dataDir = folder.string();
    s.backend.titleId = "AB12C";
    s.backend.passwordHash = PasswordHashSettings::minimum();
    services = std::make_unique<HostedServices>(s);
  }
  std::unique_ptr<HostedServices> services;
  BackendWorkers workers{1};
  ServerMetrics metrics;
};

// Whether `key` names a field anywhere in `value`, nested objects and arrays included.
bool hasKey(const Json& value, const std::string& key) {
  if (value.is_object()) {
    for (const auto& [name, field] : value.items())
      if (name == key || hasKey(field, key)) return true;
  } else if (value.is_array()) {
    for (const auto& item : value)
      if (hasKey(item, key)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Server& server = *new Server();  // one server for the whole run, as in production
  int closes = 0;
  ClientSession::Output out{[](std::string text) {
                              Json message = Json::parse(text, nullptr, false);
                              FUZZ_CHECK(!message.is_discarded() && message.is_object());
                              // A login's ticket stays bound to the socket: no answer carries it as a field
                              // (a refusal may quote what the client itself sent).
                              FUZZ_CHECK(!hasKey(message, "sessionTicket"));
                              return true;
                            },
                            [&closes](uint16_t, std::string) { ++closes; },
                            [](const std::string&) {}};
  auto session = std::make_shared<ClientSession>(*server.services, server.workers, server.metrics, "fuzz", out);
  const std::string_view frames(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < frames.size() && closes == 0) {
    size_t end = frames.find('\n', start);
    if (end == std::string_view::npos) end = frames.size();
    session->onText(std::string(frames.substr(start, end - start)));
    server.workers.drain();  // one frame's backend work at a time: the same input always runs alike
    start = end + 1;
  }
  session->closed();
  server.workers.drain();
  return 0;
}
