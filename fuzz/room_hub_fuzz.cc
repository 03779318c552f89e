// The room hub under any sequence of verbs from three clients (what a game, or anything speaking the protocol,
// can ask), with lost connections, rejoins and time passing: it never fails hard, and after every verb its
// promises hold: a room's seat limit, one master among its members, one seat per player, no event delivered
// to its sender, and nothing left once everybody has gone and the grace has passed.
#include <algorithm>
#include <cstdint>
#include <set>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/hub_tokens.h"
#include "server/room_hub.h"
#include "server/service_clock.h"

namespace {

using namespace td;

// Mirrors what the hub tells one client. Actor 0 and an empty room mean that it sits in no room;
// joining and rejoining set both, leaving and disconnecting clear both.
struct Client final : RoomHubListener {
  RoomConnectionId id = 0;
  std::string user;
  int actor = 0;
  std::string room;
  void onConnectedToMaster() override {}
  void onCustomAuthenticationFailed(const std::string&) override {}
  void onDisconnected(DisconnectCause) override { actor = 0, room.clear(); }
  void onJoinedLobby() override {}
  void onLeftLobby() override {}
  void onCreatedRoom() override {}
  void onJoinedRoom(const RoomSnapshot& snapshot, int localActorId) override {
    actor = localActorId;
    room = snapshot.name;
  }
  void onCreateRoomFailed(RoomErrorCode, const std::string& message) override { FUZZ_CHECK(!message.empty()); }
  void onJoinRoomFailed(RoomErrorCode, const std::string& message) override { FUZZ_CHECK(!message.empty()); }
  void onRandomJoinFailed(RoomErrorCode, const std::string& message) override { FUZZ_CHECK(!message.empty()); }
  void onLeftRoom() override { actor = 0, room.clear(); }
  // Nobody is told of their own arrival. While the client is in no room, actor is 0, so this also
  // demands a nonzero actorId.
  void onPlayerConnected(const RoomPlayer& p) override { FUZZ_CHECK(p.actorId != actor); }
  void onPlayerDisconnected(const RoomPlayer& p) override { FUZZ_CHECK(p.actorId != actor); }
  void onMasterClientSwitched(const RoomPlayer&) override {}
  void onRoomPropertiesChanged(const Properties&, bool, bool) override {}
  void onEvent(uint8_t, const EventContent&, int sender) override { FUZZ_CHECK(sender != actor); }
  void onPlayerAway(const RoomPlayer& p) override { FUZZ_CHECK(p.actorId != actor); }
  void onPlayerReturned(const RoomPlayer& p) override { FUZZ_CHECK(p.actorId != actor); }
  void onRejoinedRoom(const RoomSnapshot& snapshot, int localActorId, int eventsTaken) override {
    FUZZ_CHECK(eventsTaken >= 0);
    actor = localActorId;
    room = snapshot.name;
  }
};

// Gives up to three entries, fewer when a key repeats. Two calls with distinct raw keys can name
// six, above the limit of four set below.
Properties propertiesFrom(td::fuzz::FuzzInput& in) {
  Properties p;
  const size_t n = in.below(4);
  for (size_t i = 0; i < n; ++i) {
    const std::string key = in.oneOf({"m", "v", "bt", "fp"}, 70);
    switch (in.below(3)) {
      case 0: p[key] = std::monostate{}; break;
      case 1: p[key] = static_cast<int64_t>(in.int32()); break;
      default: p[key] = in.oneOf({"ClassicTwoPlayer500", "1,2;1.5,2.0"}, 40); break;
    }
  }
  return p;
}

void checkRoom(const RoomHub& hub, const std::string& name) {
  auto snapshot = hub.roomSnapshot(name);
  // An empty name or a room that has gone is no failure; the checks apply only to rooms that still
  // exist.
  if (!snapshot) return;
  // A room must vanish with its last seat rather than stay behind empty.
  FUZZ_CHECK(!snapshot->players.empty());
  FUZZ_CHECK(static_cast<int>(snapshot->players.size()) <= snapshot->maxPlayers);
  std::set<std::string> users;
  bool masterPresent = false;
  for (const RoomPlayer& p : snapshot->players) {
    // insert reports false for a user already in the set, so a second seat for the same user fails
    // here.
    FUZZ_CHECK(users.insert(p.userId).second);
    // Case 1 also asks for raw names, so this fails if the hub ever lets a player show a name
    // other than the authenticated user id.
    FUZZ_CHECK(p.nickName == p.userId);
    masterPresent = masterPresent || p.actorId == snapshot->masterActorId;
  }
  FUZZ_CHECK(masterPresent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  td::fuzz::FuzzInput in(data, size);
  td::fuzz::FixedTokens tokens;
  RoomHubSettings settings;
  settings.maxRooms = 4;
  settings.maxPlayersPerRoom = 3;
  settings.maxPropertyValueBytes = 64;
  settings.maxProperties = 4;
  // Case 15 moves time by 0, 600 or 1200 ms: one move of 600 stays within this grace, while two of
  // them, or one of 1200, pass it.
  settings.rejoinGraceMillis = 1000;
  ManualServiceClock clock;
  RoomHub hub(tokens, settings, &clock);
  // Declared after the hub and so destroyed before it; the closing disconnects run while these
  // listeners still exist.
  Client clients[3];
  for (int i = 0; i < 3; ++i) clients[i].user = "u" + std::to_string(i);
  const char* kVersion = "1.0_com.tumbledash.mobile";
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    Client& c = clients[in.below(3)];
    switch (in.below(17)) {
      case 0: {
        // The client remembers a single id. Without this, the old connection would be orphaned,
        // still reporting to the same listener and still counted at the end.
        if (c.id) hub.disconnect(c.id, DisconnectCause::ClientDisconnect);
        const std::string token = in.flag() ? "T-" + c.user : in.text(8);
        // One time in eight the user is raw text. Its token then usually fails, since "T-u1" fits
        // only "u1".
        const std::string user = in.below(8) == 0 ? in.text(4) : c.user;
        c.id = hub.connect(c, AuthValues{user, {{"username", user}, {"Token", token}}},
                           in.below(8) == 0 ? "2.0" : kVersion);
        break;
      }
      case 1: (void)hub.setPlayerName(c.id, in.flag() ? c.user : in.text(6)); break;
      case 2: (void)hub.joinLobby(c.id); break;
      case 3: (void)hub.leaveLobby(c.id); break;
      case 4: hub.joinRandomRoom(c.id, propertiesFrom(in), static_cast<int>(in.below(5))); break;
      case 5: {
        RoomOptions o;
        // Ranges from -1 to 4, so it covers negative, zero and one above the limit of 3.
        o.maxPlayers = static_cast<int>(in.below(6)) - 1;
        o.isOpen = in.below(4) != 0;
        o.isVisible = in.below(4) != 0;
        o.customProperties = propertiesFrom(in);
        if (in.flag()) o.lobbyProperties = {"m", "v"};
        std::optional<std::string> name;
        // Fixed names make clients collide on the same room; without a name the choice is left to
        // the hub.
        if (in.flag()) name = in.oneOf({"r1", "r2", "12345678"}, 70);
        hub.createRoom(c.id, name, o);
        break;
      }
      // Another client's current room is the way to reach a name the hub chose; it is empty if
      // that client has none. oneOf returns a copy, so a callback clearing that room leaves the
      // argument intact.
      case 6: hub.joinRoom(c.id, in.oneOf({"r1", "r2", "12345678", clients[in.below(3)].room}, 70)); break;
      case 7: (void)hub.roomList(c.id); break;
      case 8: (void)hub.setRoomOpen(c.id, in.flag()); break;
      case 9: (void)hub.setRoomVisible(c.id, in.flag()); break;
      case 10: (void)hub.setRoomProperties(c.id, propertiesFrom(in)); break;
      case 11: {
        EventContent content;
        if (in.flag()) content = in.int32();
        else content = in.text(80);
        (void)hub.raiseEvent(c.id, in.byte(), content);
        break;
      }
      case 12: (void)hub.leaveRoom(c.id); break;
      // c.id is kept after this, so later verbs also run with the id of a closed connection.
      case 13: hub.disconnect(c.id, static_cast<DisconnectCause>(in.below(5))); break;
      case 14: hub.rejoinRoom(c.id, in.oneOf({"r1", "r2", "12345678", clients[in.below(3)].room}, 70)); break;
      case 15:  // time passes: away seats past their grace leave
        clock.advanceMillis(static_cast<int64_t>(in.below(3)) * 600);
        hub.expireAway();
        break;
      // Any id from 0 to 255, which may belong to nobody or to one of the other clients.
      default: hub.disconnect(static_cast<RoomConnectionId>(in.byte()), DisconnectCause::ConnectionLost); break;
    }
    FUZZ_CHECK(hub.roomCount() <= settings.maxRooms);
    // Looks at the rooms of all three clients, because one client's verb can change a room that
    // another sits in.
    for (const Client& k : clients) checkRoom(hub, k.room);
  }
  for (Client& c : clients) hub.disconnect(c.id, DisconnectCause::ClientDisconnect);
  // The order matters: disconnect everyone, pass the grace by 1 ms (1001 in all), then expire.
  // Seats left away by earlier lost connections are held until expireAway runs after their grace,
  // so checking sooner could still find rooms.
  clock.advanceMillis(settings.rejoinGraceMillis + 1);
  hub.expireAway();
  FUZZ_CHECK(hub.roomCount() == 0 && hub.connectionCount() == 0);
  return 0;
}
