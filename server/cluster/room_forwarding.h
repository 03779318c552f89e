// Rooms live on one node; a player whose socket is on another node is forwarded there: its node (the
// origin) keeps the player's socket, session and lobby, and the room's node (the host) holds a proxy
// connection for it in its room hub. Verbs go origin -> host and the host hub's events host -> origin over
// the cluster bus (ClusterNode), each side in order. The game and the protocol stay as on one node: one
// socket per game carries backend, room and chat, and the backend session never leaves its socket.
//
// Bus topics (JSON): "fwd-open" {link, auth, app, room, random} opens the proxy and joins the room;
// "fwd-verb" {link, verb, args} one room verb; "fwd-close" {link, cause} ends the proxy (the room hears the
// player leave); "fwd-event" {link, event, args} one hub event; "fwd-refused" {link, verb, error}.
// The host checks the player's room token again when the proxy connects, as for any connection.
//
// Failures: the host lost (lease gone or goodbye) — a player still joining hears its join fail, a player in
// the room hears the room service disconnect (cause ConnectionLost), as when its own server goes; the origin
// lost — the host ends its proxies and the rooms hear those players leave.
//
// Thread-safe: links are used by their session; bus messages arrive on the node's subscriber thread, lost
// nodes on its heartbeat thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "contract/room_hub_link.h"
#include "contract/room_hub_listener.h"
#include "contract/wire_coding.h"
#include "server/cluster/cluster_node.h"
#include "server/cluster/lobby_directory.h"
#include "server/hub_links.h"
#include "server/room_hub.h"

namespace td {

class RoomForwarding {
 public:
  // Registers its bus topics and hooks: before node.start().
  RoomForwarding(ClusterNode& node, RoomHub& hub, LobbyDirectory& directory);
  ~RoomForwarding();
  RoomForwarding(const RoomForwarding&) = delete;
  RoomForwarding& operator=(const RoomForwarding&) = delete;

  // The link of one client of this node: its own lobby here, its room wherever the room lives.
  std::unique_ptr<RoomHubLink> makeLink(RoomHubListener& listener, RefusalHandler onRefused);

  // The node drains: every proxy ends (cause ReplacedOrServerShutdown), so the origins tell their players.
  void shutdown();

  std::size_t proxyCount() const;

  struct Forward;  // one client's forwarded room, origin side

 private:
  class Link;
  class Proxy;

  // Origin side.
  uint64_t registerForward(const std::shared_ptr<Forward>& forward);
  void unregisterForward(uint64_t id);
  void onEvent(const Json& message);
  void onRefused(const Json& message);
  // Host side.
  void onOpen(const Json& message);
  void onVerb(const Json& message);
  void onClose(const Json& message);
  void nodeLost(const std::string& node);

  ClusterNode& node_;
  RoomHub& hub_;
  LobbyDirectory& directory_;

  mutable std::mutex forwardsMutex_;
  uint64_t nextForward_ = 1;
  std::map<uint64_t, std::weak_ptr<Forward>> forwards_;

  mutable std::recursive_mutex proxiesMutex_;
  std::map<std::pair<std::string, uint64_t>, std::unique_ptr<Proxy>> proxies_;  // (origin node, link id)
};

}  // namespace td
