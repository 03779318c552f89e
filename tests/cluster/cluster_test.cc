// Server nodes of one cluster (one store, one Redis): the shared lobby, seats claimed across nodes, players
// forwarded to rooms of another node, leases, presence and private messages, ranks on every node, and
// withdrawn sessions and tokens on every node.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <map>
#include <set>

#include "cluster/cluster_fixture.h"

namespace td::testing {
namespace {

const Properties kTable{{"m", std::string("ClassicFourPlayer500")}};

RoomOptions tableOptions(int maxPlayers, const Properties& key = kTable) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.customProperties = key;
  o.customProperties["bt"] = std::string("1,2;2.0,2.1");
  o.lobbyProperties = {"m", "v"};
  return o;
}

std::optional<RoomListEntry> listed(ClusterPlayer& p, const std::string& name) {
  for (auto& e : p.room->roomList())
    if (e.name == name) return e;
  return std::nullopt;
}

// ------------------------------------------------------------------------------------------- the lobby

TEST_F(ClusterTest, ARoomOfOneNodeIsListedMatchedAndPlayedFromTheOther) {
  auto a = startNode("a"), b = startNode("b");
  ClusterPlayer host(*a, "host"), guest(*b, "guest");
  host.enterLobby();
  guest.enterLobby();
  host.room->createRoom(std::nullopt, tableOptions(4));
  ASSERT_TRUE(eventually([&] { return !host.roomEvents.joined.name.empty(); }));
  const std::string name = host.roomEvents.joined.name;

  // Node b lists node a's room with its lobby properties (and only those).
  auto entry = listed(guest, name);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->playerCount, 1);
  EXPECT_EQ(entry->maxPlayers, 4);
  EXPECT_TRUE(entry->isOpen);
  EXPECT_EQ(entry->lobbyProperties, kTable);

  // Another stake never matches; the same table does, and the guest is taken to node a.
  guest.room->joinRandomRoom({{"m", std::string("ClassicFourPlayer1000")}}, 0);
  ASSERT_TRUE(guest.heard("randomJoinFailed 5"));
  guest.room->joinRandomRoom(kTable, 0);
  ASSERT_TRUE(guest.heard("joinedRoom " + name + " actor 2 players 2 master 1"));
  EXPECT_TRUE(guest.roomEvents.has("leftLobby"));
  EXPECT_EQ(guest.roomEvents.joined.customProperties.at("bt"), PropertyValue(std::string("1,2;2.0,2.1")));
  ASSERT_TRUE(host.heard("playerConnected 2 " + guest.id));
  EXPECT_EQ(listed(host, name), std::nullopt) << "the host is in the room, not in the lobby";

  // Events both ways, in order; properties reach the forwarded member.
  for (int i = 0; i < 20; ++i) guest.room->raiseEvent(50, std::string("throw " + std::to_string(i)));
  host.room->raiseEvent(172, int32_t{3});
  host.room->setRoomOpen(false);
  ASSERT_TRUE(host.heard("event 50 'throw 19' from 2"));
  std::vector<std::string> throws;
  for (const auto& line : host.roomEvents.lines())
    if (line.starts_with("event 50")) throws.push_back(line);
  ASSERT_EQ(throws.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(throws[i], "event 50 'throw " + std::to_string(i) + "' from 2");
  ASSERT_TRUE(guest.heard("event 172 int 3 from 1"));
  ASSERT_TRUE(guest.heard("properties 2 open false visible true"));

  // A closed room is not matched any more, though still listed.
  ClusterPlayer late(*b, "late");
  late.enterLobby();
  late.room->joinRandomRoom(kTable, 0);
  ASSERT_TRUE(late.heard("randomJoinFailed 5"));
  ASSERT_TRUE(listed(late, name));
  EXPECT_FALSE(listed(late, name)->isOpen);

  // The guest leaves: back on its own node, and the room counts one player again.
  guest.roomEvents.take();
  guest.room->leaveRoom();
  ASSERT_TRUE(guest.heard("connectedToMaster"));
  EXPECT_EQ(guest.roomEvents.lines(), (std::vector<std::string>{"leftRoom", "connectedToMaster"}));
  ASSERT_TRUE(host.heard("playerDisconnected 2 " + guest.id));
  EXPECT_TRUE(eventually([&] { return a->cluster->forwarding().proxyCount() == 0; }));
  EXPECT_EQ(listed(late, name)->playerCount, 1);
  host.room->leaveRoom();
  ASSERT_TRUE(host.heard("leftRoom"));
  EXPECT_EQ(listed(late, name), std::nullopt) << "the last player gone, the room leaves the lobby";
}

TEST_F(ClusterTest, APrivateRoomIsJoinedByNameFromTheOtherNodeAndItsNameIsTakenEverywhere) {
  auto a = startNode("a"), b = startNode("b");
  ClusterPlayer host(*a, "host"), friendOnB(*b, "friend"), other(*b, "other");
  for (auto* p : {&host, &friendOnB, &other}) p->enterLobby();
  RoomOptions priv;
  priv.maxPlayers = 2;
  priv.customProperties = {{"pc", int64_t{500}}, {"rt", int64_t{1}}};
  priv.lobbyProperties = {"pc", "rt"};
  host.room->createRoom(std::string("12345678"), priv);
  ASSERT_TRUE(host.heard("joinedRoom 12345678 actor 1 players 1 master 1"));

  other.room->createRoom(std::string("12345678"), priv);
  ASSERT_TRUE(other.heard("createRoomFailed 4")) << "the code is taken on node a";

  auto entry = listed(friendOnB, "12345678");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->lobbyProperties, (Properties{{"pc", int64_t{500}}, {"rt", int64_t{1}}}));
  friendOnB.room->joinRoom("12345678");
  ASSERT_TRUE(friendOnB.heard("joinedRoom 12345678 actor 2 players 2 master 1"));
  ASSERT_TRUE(host.heard("playerConnected 2 " + friendOnB.id));

  // Full at two: a third player, on either node, is refused.
  other.room->joinRoom("12345678");
  ASSERT_TRUE(other.heard("joinRoomFailed 1"));
  other.room->joinRoom("87654321");
  ASSERT_TRUE(other.heard("joinRoomFailed 3"));

  // The creator leaving is seen on node b; the forwarded member's socket going is seen on node a.
  friendOnB.room.reset();
  ASSERT_TRUE(host.heard("playerDisconnected 2 " + friendOnB.id));
}

// ------------------------------------------------------------------------------------- seats and races

TEST_F(ClusterTest, TheLastSeatClaimedFromBothNodesAtOnceGoesToOne) {
  auto a = startNode("a"), b = startNode("b");
  for (int round = 0; round < 8; ++round) {
    ClusterPlayer host(*a, "host" + std::to_string(round));
    ClusterPlayer onA(*a, "a" + std::to_string(round)), onB(*b, "b" + std::to_string(round));
    for (auto* p : {&host, &onA, &onB}) p->enterLobby();
    // A table of the round's own: an earlier round's room, still open with a seat while its last player's
    // leave goes round, must not take one of the two claims.
    const Properties table{{"m", "ClassicFourPlayer500-" + std::to_string(round)}};
    host.room->createRoom(std::nullopt, tableOptions(2, table));
    ASSERT_TRUE(eventually([&] { return !host.roomEvents.joined.name.empty(); }));
    std::barrier start(2);
    std::thread ta([&] { start.arrive_and_wait(); onA.room->joinRandomRoom(table, 0); });
    std::thread tb([&] { start.arrive_and_wait(); onB.room->joinRandomRoom(table, 0); });
    ta.join();
    tb.join();
    const auto outcome = [](ClusterPlayer& p) {
      if (p.roomEvents.has("randomJoinFailed 5")) return 0;
      return p.roomEvents.joined.name.empty() ? -1 : 1;
    };
    ASSERT_TRUE(eventually([&] { return outcome(onA) >= 0 && outcome(onB) >= 0; }));
    EXPECT_EQ(outcome(onA) + outcome(onB), 1) << "round " << round;
    auto snapshot = a->services->roomHub().roomSnapshot(host.roomEvents.joined.name);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->players.size(), 2u);
    host.room->leaveRoom();
  }
}

// Every user has a connection on each node, and all of them search the same table at once (creating a room
// when none is found), three rounds: no room ever holds more than its maximum, every user ends in exactly
// one room, and the lobby's seat counts agree with the rooms.
TEST_F(ClusterTest, ManyClientsOnBothNodesJoinRandomRoomsAtOnce) {
  auto a = startNode("a"), b = startNode("b");
  constexpr int kUsers = 18, kMax = 4;
  std::vector<std::unique_ptr<ClusterPlayer>> clients;  // user u: 2u on node a, 2u + 1 on node b
  for (int u = 0; u < kUsers; ++u) {
    clients.push_back(std::make_unique<ClusterPlayer>(*a, "user" + std::to_string(u)));
    clients.push_back(std::make_unique<ClusterPlayer>(*b, "user" + std::to_string(u)));
  }
  ASSERT_EQ(clients[0]->id, clients[1]->id);
  for (int round = 0; round < 3; ++round) {
    for (auto& c : clients) {
      c->roomEvents.take();
      c->roomEvents.joined = {};
      c->enterLobby();
    }
    std::barrier start(static_cast<std::ptrdiff_t>(clients.size()));
    std::atomic<int> stuck{0};
    std::vector<std::thread> threads;
    for (auto& c : clients) {
      threads.emplace_back([&, p = c.get()] {
        start.arrive_and_wait();
        p->room->joinRandomRoom(kTable, 0);
        if (!eventually([&] { return !p->roomEvents.joined.name.empty() || p->roomEvents.has("randomJoinFailed 5") ||
                                     p->roomEvents.has("randomJoinFailed 8"); }, 20))
          ++stuck;
        if (!p->roomEvents.joined.name.empty()) return;
        p->room->createRoom(std::nullopt, tableOptions(kMax));
        if (!eventually([&] { return !p->roomEvents.joined.name.empty() || p->roomEvents.has("createRoomFailed 8"); }, 20))
          ++stuck;
      });
    }
    for (auto& t : threads) t.join();
    ASSERT_EQ(stuck.load(), 0) << "round " << round;

    // Every room of both nodes, as its own node holds it.
    std::map<std::string, std::set<std::string>> members;  // room -> users
    std::map<std::string, int> roomsOfUser;
    for (auto& c : clients) {
      const std::string& name = c->roomEvents.joined.name;
      if (name.empty()) continue;
      ClusterTestNode* owner = a->services->roomHub().roomSnapshot(name) ? a.get() : b.get();
      auto snapshot = owner->services->roomHub().roomSnapshot(name);
      ASSERT_TRUE(snapshot) << name;
      EXPECT_LE(static_cast<int>(snapshot->players.size()), kMax) << name;
      if (members[name].empty())
        for (const auto& p : snapshot->players) {
          members[name].insert(p.userId);
          ++roomsOfUser[p.userId];
        }
      EXPECT_EQ(members[name].size(), snapshot->players.size()) << "a user twice in room " << name;
    }
    for (int u = 0; u < kUsers; ++u) {
      const std::string& id = clients[2 * u]->id;
      EXPECT_EQ(roomsOfUser[id], 1) << id << " is in " << roomsOfUser[id] << " rooms (round " << round << ")";
      const int inRoom = !clients[2 * u]->roomEvents.joined.name.empty() + !clients[2 * u + 1]->roomEvents.joined.name.empty();
      EXPECT_EQ(inRoom, 1) << id;
    }
    RedisClient redis(RedisAddress::parse(ThrowawayRedis::instance().url()));
    for (const auto& [name, users] : members)
      EXPECT_EQ(redis.command({"HLEN", "td:seats:" + name}).integer, static_cast<int64_t>(users.size())) << name;
    for (auto& c : clients)
      if (!c->roomEvents.joined.name.empty()) c->room->leaveRoom();
    for (auto& c : clients)
      if (!c->roomEvents.joined.name.empty()) {
        ASSERT_TRUE(c->heard("leftRoom"));
      }
  }
}

// ------------------------------------------------------------------------------------------ node failure

TEST_F(ClusterTest, ADeadNodesRoomsLeaveTheLobbyWithinTheLeaseAndItsPlayersRoomsEnd) {
  constexpr int64_t kLeaseMs = 900;
  auto a = startNode("a", kLeaseMs), b = startNode("b", kLeaseMs);
  ClusterPlayer host(*a, "host"), guest(*b, "guest"), searcher(*b, "searcher"), onB(*b, "onB"), onB2(*b, "onB2");
  for (auto* p : {&host, &guest, &searcher, &onB, &onB2}) p->enterLobby();
  host.room->createRoom(std::nullopt, tableOptions(4));
  ASSERT_TRUE(eventually([&] { return !host.roomEvents.joined.name.empty(); }));
  guest.room->joinRandomRoom(kTable, 0);
  ASSERT_TRUE(eventually([&] { return !guest.roomEvents.joined.name.empty(); }));
  // A match of node b itself, which must go on.
  onB.room->createRoom(std::nullopt, tableOptions(2, {{"m", std::string("QuickTwoPlayer100")}}));
  ASSERT_TRUE(eventually([&] { return !onB.roomEvents.joined.name.empty(); }));
  onB2.room->joinRandomRoom({{"m", std::string("QuickTwoPlayer100")}}, 0);
  ASSERT_TRUE(onB2.heard("joinedRoom " + onB.roomEvents.joined.name + " actor 2 players 2 master 1"));
  ASSERT_TRUE(listed(searcher, host.roomEvents.joined.name));

  const auto killed = std::chrono::steady_clock::now();
  a->cluster->node().halt();  // no goodbye: only the lease tells
  ASSERT_TRUE(eventually([&] { return !listed(searcher, host.roomEvents.joined.name); }, 5));
  const auto gone = std::chrono::steady_clock::now() - killed;
  EXPECT_LE(gone, std::chrono::milliseconds(kLeaseMs + 300)) << "the listing outlived the lease";
  searcher.room->joinRandomRoom(kTable, 0);
  ASSERT_TRUE(searcher.heard("randomJoinFailed 5"));
  // The forwarded player's room went with its node: its room connection ends as when its own server goes.
  ASSERT_TRUE(guest.heard("disconnected 1", 5));
  onB.room->raiseEvent(50, std::string("still here"));
  ASSERT_TRUE(onB2.heard("event 50 'still here' from 1"));
}

// ---------------------------------------------------------------------------- presence and messages

TEST_F(ClusterTest, FriendsOnDifferentNodesSeeEachOtherOnlineAndGetTheInvitation) {
  auto a = startNode("a"), b = startNode("b");
  ClusterPlayer x(*a, "x"), y(*b, "y");
  x.chat->connect(kAppId, kAppVersion, x.auth);
  x.chat->setOnlineStatus(2, std::nullopt);
  y.chat->connect(kAppId, kAppVersion, y.auth);
  y.chat->addFriends({x.id});
  ASSERT_TRUE(y.heardChat("status " + x.id + " 2"));
  x.chat->addFriends({y.id});
  y.chat->setOnlineStatus(2, std::nullopt);
  ASSERT_TRUE(x.heardChat("status " + y.id + " 2"));

  // A node that starts later finds the users already online elsewhere.
  auto c = startNode("c");
  ClusterPlayer z(*c, "z");
  z.chat->connect(kAppId, kAppVersion, z.auth);
  z.chat->addFriends({x.id, y.id});
  ASSERT_TRUE(z.heardChat("status " + x.id + " 2"));
  ASSERT_TRUE(z.heardChat("status " + y.id + " 2"));

  const std::string invite = "INVITE_TO_PLAY_PRIVATE;Xavier;500;12345678";
  x.chat->sendPrivateMessage(y.id, invite);
  const std::string channel = ChatHub::privateChannelName(x.id, y.id);
  ASSERT_TRUE(y.heardChat("private from " + x.id + " '" + invite + "' on " + channel));
  EXPECT_TRUE(x.chatEvents.has("private from " + x.id + " '" + invite + "' on " + channel)) << "the sender's copy";
  EXPECT_FALSE(z.chatEvents.has("private from " + x.id + " '" + invite + "' on " + channel));

  x.chat->setOnlineStatus(1, std::nullopt);  // invisible: offline to the others
  ASSERT_TRUE(y.heardChat("status " + x.id + " 0"));
  x.chat->setOnlineStatus(3, std::string("brb"));
  ASSERT_TRUE(y.heardChat("status " + x.id + " 3 'brb'"));
  // What they heard of x so far is set aside first: the status of the disconnect may arrive at once.
  y.chatEvents.take();
  z.chatEvents.take();
  x.chat->disconnect(DisconnectCause::ClientDisconnect);
  ASSERT_TRUE(y.heardChat("status " + x.id + " 0"));
  ASSERT_TRUE(z.heardChat("status " + x.id + " 0"));

  // A node that dies takes its users' presence with it (once its lease is gone).
  c->cluster->node().halt();
  y.chat->addFriends({z.id});
  x.chat->connect(kAppId, kAppVersion, x.auth);
  x.chat->addFriends({z.id});
  EXPECT_FALSE(x.heardChat("status " + z.id + " 2", 0.3));
}

// ------------------------------------------------------------------------------------------------ ranks

TEST_F(ClusterTest, RanksReadOnEitherNodeAgreeWithStatisticsWrittenOnTheOther) {
  auto a = startNode("a"), b = startNode("b");
  ClusterPlayer p(*a, "p"), q(*b, "q"), r(*b, "r");
  ASSERT_TRUE(a->services->backend().updateStatistics(p.session, {{"Coins", 700}}).ok());
  ASSERT_TRUE(b->services->backend().updateStatistics(q.session, {{"Coins", 900}}).ok());
  ASSERT_TRUE(b->services->backend().updateStatistics(r.session, {{"Coins", 100}}).ok());
  const auto board = [](ClusterPlayer& who) {
    std::vector<std::string> rows;
    auto top = who.node.services->backend().getLeaderboard(who.session, "Coins", 10);
    if (top.ok())
      for (const auto& e : top.value()) rows.push_back(e.playerId + " " + std::to_string(e.value));
    return rows;
  };
  const std::vector<std::string> expected{q.id + " 900", p.id + " 700", r.id + " 100"};
  EXPECT_TRUE(eventually([&] { return board(p) == expected; })) << "node a";
  EXPECT_TRUE(eventually([&] { return board(q) == expected; })) << "node b";
  ASSERT_TRUE(a->services->backend().updateStatistics(p.session, {{"Coins", 1200}}).ok());
  EXPECT_TRUE(eventually([&] {
    auto around = b->services->backend().getLeaderboardAroundPlayer(r.session, "Coins", 1);
    auto mine = b->services->backend().getLeaderboardAroundPlayer(p.session, "Coins", 1);
    return around.ok() && around.value().at(0).position == 2 && mine.ok() && mine.value().at(0).position == 0;
  }));
}

// ------------------------------------------------------------------------------------------ sessions

// A session and a room token of one account, both checked (and so cached) on the node they were not opened
// on; a reset, a password change or a sign-out on the other node ends them there too, well within the
// registry's own recheck bound (so through the bus, not by waiting for it).
TEST_F(ClusterTest, AWithdrawnSessionOrTokenStopsWorkingOnEveryNode) {
  auto a = startNode("a"), b = startNode("b");
  Backend& onA = a->services->backend();
  Backend& onB = b->services->backend();
  struct Case {
    const char* name;
    std::function<Result<>(const std::string& sessionOnA)> end;
    bool sessionOnAStays;
  };
  const std::string email = "fay@example.com";
  const Case cases[] = {
      {"reset",
       [&](const std::string&) -> Result<> {
         EXPECT_TRUE(onA.sendRecoveryEmail(kTitle, email).ok());
         const auto mails = onA.outbox();
         const std::string marker = "Your reset code: ";
         const auto at = mails.back().body.find(marker);
         EXPECT_NE(at, std::string::npos);
         return onA.resetPasswordWithCode(mails.back().body.substr(at + marker.size(), 64), "old-password");
       },
       false},
      {"change", [&](const std::string& s) { return onA.changePassword(s, "old-password", "old-password"); }, true},
      {"sign-out", [&](const std::string& s) { return onA.signOut(s); }, false},
  };
  ASSERT_TRUE(onA.registerUser(kTitle, email, "old-password").ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto here = onA.loginWithEmail(kTitle, email, "old-password");
    auto there = onB.loginWithEmail(kTitle, email, "old-password");
    ASSERT_TRUE(here.ok() && there.ok());
    auto token = onB.getRoomServiceToken(there->sessionTicket, kAppId);
    ASSERT_TRUE(token.ok());
    // Each node has checked both sessions and the token.
    for (Backend* node : {&onA, &onB}) {
      ASSERT_TRUE(node->getUserData(here->sessionTicket, here->playerId).ok());
      ASSERT_TRUE(node->getUserData(there->sessionTicket, here->playerId).ok());
      ASSERT_TRUE(node->verifyAccessToken(here->playerId, *token, kAppId));
    }
    ASSERT_TRUE(c.end(here->sessionTicket).ok());
    const auto signedIn = [&](Backend& node, const std::string& session) {
      return node.getUserData(session, here->playerId).ok();
    };
    EXPECT_TRUE(eventually([&] { return !signedIn(onB, there->sessionTicket); }, 3.0));
    EXPECT_TRUE(eventually([&] { return !onB.verifyAccessToken(here->playerId, *token, kAppId); }, 3.0));
    EXPECT_FALSE(signedIn(onA, there->sessionTicket));
    EXPECT_EQ(signedIn(onB, here->sessionTicket), c.sessionOnAStays);
    EXPECT_EQ(signedIn(onA, here->sessionTicket), c.sessionOnAStays);
  }
}

// Both nodes keep the names of their ranked accounts in memory: a rename on either node shows on the other's
// leaderboard rows, whichever node wrote the value.
TEST_F(ClusterTest, ARenameOnOneNodeShowsInTheLeaderboardRowsOfTheOther) {
  auto a = startNode("a"), b = startNode("b");
  ClusterPlayer pOnA(*a, "p"), qOnB(*b, "q");
  const auto names = [](ClusterPlayer& who) {
    std::vector<std::string> rows;
    auto top = who.node.services->backend().getLeaderboard(who.session, "Coins", 10);
    if (top.ok())
      for (const auto& e : top.value()) rows.push_back(e.displayName + " " + std::to_string(e.value));
    return rows;
  };
  ASSERT_TRUE(a->services->backend().updateStatistics(pOnA.session, {{"Coins", 700}}).ok());
  ASSERT_TRUE(b->services->backend().updateStatistics(qOnB.session, {{"Coins", 900}}).ok());
  ASSERT_TRUE(eventually([&] { return names(pOnA).size() == 2 && names(qOnB).size() == 2; }));
  // Each node now holds the other's name too: q's second session on a writes there, p's on b.
  ClusterPlayer qOnA(*a, "q"), pOnB(*b, "p");
  ASSERT_TRUE(a->services->backend().updateStatistics(qOnA.session, {{"Coins", 901}}).ok());
  ASSERT_TRUE(b->services->backend().updateStatistics(pOnB.session, {{"Coins", 701}}).ok());
  ASSERT_TRUE(eventually([&] { return names(pOnA) == std::vector<std::string>{qOnA.id + " 901", pOnA.id + " 701"}; }));
  ASSERT_TRUE(eventually([&] { return names(qOnB) == std::vector<std::string>{qOnB.id + " 901", pOnB.id + " 701"}; }));

  struct Case {
    ClusterPlayer& renaming;
    ClusterPlayer& reader;
    std::string name;
  };
  const Case cases[] = {{pOnA, qOnB, "Pia"}, {qOnB, pOnA, "Quentin"}, {pOnB, qOnA, "Pia2"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.renaming.node.services->backend().updateDisplayName(c.renaming.session, c.name).ok()) << c.name;
    EXPECT_TRUE(eventually([&] {
      for (const auto& row : names(c.reader))
        if (row.rfind(c.name + " ", 0) == 0) return true;
      return false;
    })) << c.name << " not shown on the other node";
    EXPECT_TRUE(eventually([&] {
      for (const auto& row : names(c.renaming))
        if (row.rfind(c.name + " ", 0) == 0) return true;
      return false;
    })) << c.name << " not shown on its own node";
  }
}

// ------------------------------------------------------------------------------------------ addresses

TEST(RedisAddressTest, ParsesTheFormsAndNeverShowsThePassword) {
  struct Case {
    const char* url;
    const char* display;
    const char* host;
    int port;
    const char* socket;
    const char* user;
    const char* password;
    int db;
  };
  const Case cases[] = {
      {"redis://127.0.0.1", "redis://127.0.0.1:6379", "127.0.0.1", 6379, "", "", "", 0},
      {"redis://cache:7000/3", "redis://cache:7000/3", "cache", 7000, "", "", "", 3},
      {"redis://:s%40cret@10.0.0.5:6380", "redis://10.0.0.5:6380", "10.0.0.5", 6380, "", "", "s@cret", 0},
      {"redis://td:pw@[::1]:6390/1", "redis://::1:6390/1", "::1", 6390, "", "td", "pw", 1},
      {"redis+unix:///run/redis.sock?db=2", "redis+unix:///run/redis.sock?db=2", "127.0.0.1", 6379,
       "/run/redis.sock", "", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const RedisAddress a = RedisAddress::parse(c.url);
    EXPECT_EQ(a.display(), c.display);
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.unixSocket, c.socket);
    EXPECT_EQ(a.user, c.user);
    EXPECT_EQ(a.password, c.password);
    EXPECT_EQ(a.db, c.db);
  }
  for (const char* bad : {"http://x", "redis://", "redis://host:0", "redis://host:99999", "redis://host:12ab",
                          "redis://host/x", "redis+unix://relative.sock", "redis+unix:///s?user=x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(RedisAddress::parse(bad), RedisError);
  }
  try {
    RedisClient refused(RedisAddress::parse("redis://:topsecret@127.0.0.1:1"), 0.5);
    FAIL() << "connected to nothing";
  } catch (const RedisError& e) {
    EXPECT_EQ(std::string(e.what()).find("topsecret"), std::string::npos) << e.what();
  }
}

TEST(TypedPropertyTextTest, KeepsTheTypeSoFortyTwoNeverEqualsTheText) {
  for (const PropertyValue& v : {PropertyValue{int64_t{42}}, PropertyValue{std::string("42")},
                                 PropertyValue{std::string("")}, PropertyValue{int64_t{-9007199254740993}}}) {
    EXPECT_EQ(propertyFromTypedText(typedPropertyText(v)), v);
  }
  EXPECT_NE(typedPropertyText(int64_t{42}), typedPropertyText(std::string("42")));
  EXPECT_EQ(propertyFromTypedText("i:4x"), std::nullopt);
  EXPECT_EQ(propertyFromTypedText("x"), std::nullopt);
}

}  // namespace
}  // namespace td::testing
