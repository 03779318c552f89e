// The room hub's hook towards a lobby directory shared by several server nodes (server/cluster/). Without
// one the hub is the whole lobby, as on a single node. With one, every room of this node is listed there
// with what matching and the room list read, and every seat is claimed there before a player enters, so
// a room's maximum players holds across nodes and no player sits in two rooms at once.
//
// The hub calls these with its lock held, in the order of its own changes. A directory that cannot reach
// its shared state answers as if the cluster were this node alone (and lists the rooms again once it can).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "contract/room_types.h"

namespace td {

// One room of this node as the directory lists it.
struct DirectoryRoom {
  std::string name;
  std::string appVersion;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  Properties lobbyProperties;        // the lobby keys that hold a value
  std::vector<std::string> members;  // user ids, entry order
};

// A room that lives on another node.
struct RemoteRoom {
  std::string node;
  std::string name;
};

enum class SeatClaim {
  Claimed,          // the seat is this user's (claimed now or earlier)
  RoomNotFound,     // not listed (or listed for another application version)
  RoomClosed,
  RoomFull,
  InAnotherRoom,    // the user holds a seat in another room
  NameTaken,        // (listing) a room of this name exists on some node
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;

  // Lists a new room and seats its creator (room.members holds the creator).
  virtual SeatClaim listRoom(const DirectoryRoom& room) = 0;
  // A seat of this node's room for `user`, before the user enters.
  virtual SeatClaim claimSeat(const DirectoryRoom& room, const std::string& user) = 0;
  // The user left the room (the room stays).
  virtual void releaseSeat(const DirectoryRoom& room, const std::string& user) = 0;
  // Open, visible or lobby properties changed.
  virtual void roomChanged(const DirectoryRoom& room) = 0;
  // The last player left.
  virtual void unlistRoom(const std::string& name) = 0;

  // The oldest open, visible, not full room of every node that matches (as RoomHub::joinRandomRoom
  // matches), with a seat claimed for `user` in it; nullopt when none.
  virtual std::optional<RemoteRoom> claimRandomSeat(const std::string& appVersion, const Properties& expected,
                                                    int expectedMaxPlayers, const std::string& user) = 0;
  // The node of a listed room; nullopt when no node lists it.
  virtual std::optional<RemoteRoom> locate(const std::string& appVersion, const std::string& name) = 0;
  // Every node's visible rooms of the application version, oldest first.
  virtual std::vector<RoomListEntry> list(const std::string& appVersion) = 0;

  // False while the shared state cannot be reached: the hub then matches and lists its own rooms only.
  virtual bool available() const = 0;
  // This node's id: a RemoteRoom of this node is a local room.
  virtual const std::string& nodeId() const = 0;
};

}  // namespace td
