/*
 * Ties each open socket to a ClientSession through a map keyed by socket id, and answers plain
 * GETs. Opening adds the entry, messages look it up and closing removes it. One mutex guards the
 * map and the draining flag; calls into a session are made after it is released.
 */
#include "server/net/service_front.h"

#include <vector>

namespace td {

ServiceFront::ServiceFront(HostedServices& services, int workerThreads, LogLine log)
    : services_(services), log_(std::move(log)), workers_(workerThreads) {}

ServiceFront::~ServiceFront() = default;

std::shared_ptr<ClientSession> ServiceFront::sessionOf(uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  // The returned shared_ptr keeps the session alive for the caller even if onClose erases the
  // entry meanwhile.
  return it == sessions_.end() ? nullptr : it->second;
}

void ServiceFront::onOpen(const std::shared_ptr<WebSocketSession>& socket) {
  // The callbacks hold the socket weakly, so a session that lives on does not keep it; once it is
  // gone, sending returns false and closing does nothing.
  std::weak_ptr<WebSocketSession> weak = socket;
  ClientSession::Output output{
      [weak](std::string text) {
        auto s = weak.lock();
        return s && s->send(std::move(text));
      },
      [weak](uint16_t code, std::string reason) {
        if (auto s = weak.lock()) s->close(code, std::move(reason));
      },
      log_};
  auto session = std::make_shared<ClientSession>(services_, workers_, metrics_, socket->peerAddress(), output);
  {
    std::lock_guard lock(mutex_);
    sessions_[socket->id()] = session;
  }
  metrics_.sessionsOpen.fetch_add(1);
  metrics_.sessionsTotal.fetch_add(1);
  log_("session " + socket->peerAddress() + ": opened");
}

void ServiceFront::onMessage(const std::shared_ptr<WebSocketSession>& socket, std::string text) {
  if (auto session = sessionOf(socket->id())) session->onText(text);
}

void ServiceFront::onClose(const std::shared_ptr<WebSocketSession>& socket, const std::string& reason) {
  std::shared_ptr<ClientSession> session;
  {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(socket->id());
    // Leaving here for an unknown id keeps sessionsOpen balanced: it drops once per entry removed.
    if (it == sessions_.end()) return;
    session = std::move(it->second);
    sessions_.erase(it);
  }
  session->closed();
  metrics_.sessionsOpen.fetch_sub(1);
  const std::string player = session->playerId();
  log_("session " + socket->peerAddress() + ": closed (" + reason + ")" +
       (player.empty() ? "" : ", player " + player));
}

HttpAnswer ServiceFront::onHttpGet(const std::string& target) {
  // Without a '?' find gives npos and the whole target is kept; "/healthz?x=1" becomes "/healthz".
  // House ads still get the full target.
  const std::string path = target.substr(0, target.find('?'));
  if (path == "/healthz") {
    std::lock_guard lock(mutex_);
    if (draining_) return {503, "text/plain; charset=utf-8", "draining\n"};
    return {200, "text/plain; charset=utf-8", "ok\n"};
  }
  if (path == "/metrics") return {200, "text/plain; version=0.0.4; charset=utf-8", metrics_.render(services_)};
  if (houseAds_)
    if (auto a = houseAds_->answer(target)) return {a->status, std::move(a->contentType), std::move(a->body)};
  return {};
}

void ServiceFront::shutdown(const std::string& message) {
  std::vector<std::shared_ptr<ClientSession>> sessions;
  {
    std::lock_guard lock(mutex_);
    draining_ = true;
    // Copied so that the sessions are told without the lock, which onClose takes too.
    for (auto& [id, s] : sessions_) sessions.push_back(s);
  }
  for (auto& s : sessions) s->shutdown(message);
  // Drained after the loop so that backend calls queued during it are covered as well.
  workers_.drain();
}

}  // namespace td
