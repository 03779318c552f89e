// The lobby directory of a cluster in Redis: the RoomDirectory (server/room_directory.h) of one node.
//
// Keys (all of one room expire together with its node's lease, renewed at every beat of the node):
//   td:room:NAME    hash  node, app, max, open, visible, seq (cluster-wide creation order)
//   td:lobby:NAME   hash  lobby property -> typed value ("i:42" or "s:text", so 42 never equals "42")
//   td:seats:NAME   hash  user -> "m" (in the room) or "p:MS" (claimed by a random join on another node at
//                   Redis time MS, on its way; dropped by the owner when older than pendingClaimMs)
//   td:user:USER    text  the room of the user's last claim: a seat counts only while that room's seats hold it
//   td:visible:APP  sorted set of visible rooms by seq (the room list); td:open:APP the open and visible ones
//                   (random joins). Names whose room expired are dropped by the next reader.
// Claims run as Lua scripts, so a check and its claim are one step for every node: the seat count of a room
// never passes its maximum and a user never holds seats in two rooms, however the nodes interleave.
// The scripts name keys they compute, which standalone Redis allows (Redis Cluster would not).
//
// Thread-safe (the hub calls it under its lock; the beat hook runs on the node's heartbeat thread).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "server/cluster/cluster_node.h"
#include "server/room_directory.h"

namespace td {

class LobbyDirectory final : public RoomDirectory {
 public:
  // Registers its beat hook: call before node.start().
  explicit LobbyDirectory(ClusterNode& node, int64_t pendingClaimMs = 10000);

  SeatClaim listRoom(const DirectoryRoom& room) override;
  SeatClaim claimSeat(const DirectoryRoom& room, const std::string& user) override;
  void releaseSeat(const DirectoryRoom& room, const std::string& user) override;
  void roomChanged(const DirectoryRoom& room) override;
  void unlistRoom(const std::string& name) override;
  std::optional<RemoteRoom> claimRandomSeat(const std::string& appVersion, const Properties& expected,
                                            int expectedMaxPlayers, const std::string& user) override;
  std::optional<RemoteRoom> locate(const std::string& appVersion, const std::string& name) override;
  std::vector<RoomListEntry> list(const std::string& appVersion) override;
  bool available() const override { return node_.available(); }
  const std::string& nodeId() const override { return node_.id(); }

  // Drops a random join's claim that will not be used (the player never reached the room).
  void dropClaim(const std::string& room, const std::string& user);

 private:
  SeatClaim list(const DirectoryRoom& room, bool remember);
  void refresh();  // every beat: renew this node's rooms, list again the ones that expired

  ClusterNode& node_;
  int64_t pendingClaimMs_;
  std::mutex mutex_;
  std::map<std::string, DirectoryRoom> rooms_;  // this node's listed rooms, as last told
};

// "i:42" / "s:text", and back (nullopt for a malformed value).
std::string typedPropertyText(const PropertyValue& value);
std::optional<PropertyValue> propertyFromTypedText(const std::string& text);

}  // namespace td
