/*
 * Counts backend calls without a lock and writes the counters and hub counts as one text page.
 * Each value is loaded on its own while other threads may still write, so a page need not show a
 * single moment.
 */
#include "server/net/server_metrics.h"

#include <fmt/format.h>

#include "server/hosted_services.h"

namespace td {

void ServerMetrics::recordBackendCall(uint64_t micros) {
  backendCalls.fetch_add(1, std::memory_order_relaxed);
  backendMicrosTotal.fetch_add(micros, std::memory_order_relaxed);
  uint64_t seen = backendMicrosMax.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once this time is stored or a larger or equal
  // one is there. With a maximum of 500, a call of 800 that loses to a 900 sees 900 and stops.
  while (micros > seen && !backendMicrosMax.compare_exchange_weak(seen, micros, std::memory_order_relaxed)) {
  }
}

std::string ServerMetrics::render(HostedServices& services) const {
  std::string out;
  // The value is a template parameter because counts of several integer types and preformatted
  // strings pass through here.
  auto metric = [&](const char* name, const char* type, const char* help, auto value) {
    out += fmt::format("# HELP {} {}\n# TYPE {} {}\n{} {}\n", name, help, name, type, name, value);
  };
  metric("tumbledash_sessions", "gauge", "Open client sessions.", sessionsOpen.load());
  metric("tumbledash_sessions_total", "counter", "Client sessions opened since start.", sessionsTotal.load());
  metric("tumbledash_rooms", "gauge", "Rooms in the room hub.", services.roomHub().roomCount());
  metric("tumbledash_room_connections", "gauge", "Connections to the room hub.", services.roomHub().connectionCount());
  metric("tumbledash_chat_connections", "gauge", "Connections to the chat hub.", services.chatHub().connectionCount());
  metric("tumbledash_messages_in_total", "counter", "Protocol messages received.", messagesIn.load());
  metric("tumbledash_messages_out_total", "counter", "Protocol messages sent.", messagesOut.load());
  metric("tumbledash_errors_total", "counter", "Messages refused as bad input.", errors.load());
  metric("tumbledash_backend_calls_total", "counter", "Backend calls carried out.", backendCalls.load());
  // Six decimals keep single microseconds visible: 1250 is written as 0.001250.
  metric("tumbledash_backend_seconds_total", "counter", "Time spent in backend calls (store included).",
         fmt::format("{:.6f}", backendMicrosTotal.load() / 1e6));
  metric("tumbledash_backend_seconds_max", "gauge", "Longest backend call since start.",
         fmt::format("{:.6f}", backendMicrosMax.load() / 1e6));
  return out;
}

}  // namespace td
