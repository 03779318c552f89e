// The room hub: authentication, matching on lobby properties, named rooms, seat limits under racing joins,
// master hand-over, event delivery order, leaving and dropped connections.
#include "server/room_hub.h"

#include <gtest/gtest.h>

#include <latch>
#include <tuple>
#include <thread>

#include "server/recording_listeners.h"
#include "server/backend_fixtures.h"

namespace td {
namespace {

using testing::RecordingRoomListener;

// Drives a RoomHub through scripted clients and checks the exact callback lines each of them
// recorded. A test connects clients through the fixture, clears the set-up lines with take, calls
// the hub, and reads the listeners right after the call, so it relies on callbacks having been
// delivered by the time the call returns. Time moves by advancing the manual clock, and seats of
// lost connections are expired by an explicit expireAway. Actor ids in the expected lines follow
// entry order, starting at 1 for the creator.
constexpr const char* kVersion = "1.0_com.tumbledash.mobile";

class RoomHubTest : public ::testing::Test {
 protected:
  // The hub is given a reference to the listener inside, so a Client has to stay at one address
  // for as long as it is connected.
  struct Client {
    RecordingRoomListener listener;
    RoomConnectionId id = 0;
    std::string user;
  };

  // Connects with the token "T-" plus the user id, the form the token source accepts. A failure is
  // reported with EXPECT because ASSERT cannot be used in a function that returns a value; the
  // client is then still stored, with id 0. The returned reference survives later connects, since
  // the vector holds pointers and only those move when it grows.
  Client& connect(const std::string& user, const std::string& version = kVersion) {
    auto c = std::make_unique<Client>();
    c->user = user;
    AuthValues auth{user, {{"username", user}, {"Token", "T-" + user}}};
    c->id = hub.connect(c->listener, auth, version);
    EXPECT_NE(c->id, 0u) << user;
    clients.push_back(std::move(c));
    return *clients.back();
  }
  // Connected and in the lobby, with the lines so far forgotten.
  Client& inLobby(const std::string& user, const std::string& version = kVersion) {
    Client& c = connect(user, version);
    EXPECT_TRUE(hub.joinLobby(c.id).ok());
    c.listener.take();
    return c;
  }

  // The lists differ on purpose: "bt" and "fp" are room properties the lobby does not show, and
  // "v" is offered to the lobby without having a value. The explicit std::string and int64_t
  // choose the alternative of the property value, which matters because matching compares types as
  // well.
  static RoomOptions publicRoom(const std::string& matchKey, int maxPlayers = 4) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.customProperties = {{"m", matchKey}, {"bt", std::string("1,2;2.0,2.1")}, {"fp", int64_t{2}}};
    o.lobbyProperties = {"m", "v"};
    return o;
  }

  // A in its new public room "r" (`maxPlayers` seats) and B joined to it, both with their callbacks so far
  // taken.
  std::tuple<Client&, Client&> twoInRoom(int maxPlayers = 4) {
    // A creates the room, so it is actor 1 and master, and B is actor 2. Tests that use this
    // helper rely on those numbers.
    Client& a = inLobby("A");
    hub.createRoom(a.id, std::string("r"), publicRoom("k", maxPlayers));
    Client& b = inLobby("B");
    hub.joinRoom(b.id, "r");
    a.listener.take();
    b.listener.take();
    return {a, b};
  }

  // The tokens and the clock are declared before the hub because it is constructed with references
  // to them; members are initialised in declaration order.
  testing::FixedTokens tokens;
  ManualServiceClock clock;
  RoomHub hub{tokens, RoomHubSettings{}, &clock};
  std::vector<std::unique_ptr<Client>> clients;
};

// All cases run against one hub, so the final connection count also shows that a refused connect
// leaves nothing registered.
TEST_F(RoomHubTest, ConnectChecksTheTokenOfExactlyThatUser) {
  struct Case {
    const char* what;
    AuthValues auth;
    bool accepted;
  };
  const Case cases[] = {
      {"right token", {"P1", {{"username", "P1"}, {"Token", "T-P1"}}}, true},
      {"no username parameter", {"P1", {{"Token", "T-P1"}}}, true},
      {"wrong token", {"P1", {{"username", "P1"}, {"Token", "T-nope"}}}, false},
      {"missing token", {"P1", {{"username", "P1"}}}, false},
      {"another player's token", {"P1", {{"username", "P1"}, {"Token", "T-P2"}}}, false},
      {"username differs from user id", {"P1", {{"username", "P2"}, {"Token", "T-P1"}}}, false},
      {"empty user id", {"", {{"Token", "T-"}}}, false},
  };
  for (const Case& c : cases) {
    RecordingRoomListener listener;
    const RoomConnectionId id = hub.connect(listener, c.auth, kVersion);
    EXPECT_EQ(id != 0, c.accepted) << c.what;
    const auto lines = listener.lines();
    ASSERT_FALSE(lines.empty()) << c.what;
    if (c.accepted) {
      EXPECT_EQ(lines, std::vector<std::string>{"connectedToMaster"}) << c.what;
      // The listener lives for one pass of the loop, so an accepted connection has to be closed
      // before it goes out of scope.
      hub.disconnect(id, DisconnectCause::ClientDisconnect);
    } else {
      // The rfind call with position 0 is a prefix test: the reason after "authFailed" may change
      // freely, but the refusal has to come before the disconnect.
      EXPECT_EQ(lines.front().rfind("authFailed", 0), 0u) << c.what;
      EXPECT_EQ(lines.back(), "disconnected 3") << c.what;  // AuthenticationFailed
    }
  }
  EXPECT_EQ(hub.connectionCount(), 0u);
}

TEST_F(RoomHubTest, NickNameIsTheAuthenticatedUserId) {
  Client& a = inLobby("P1");
  EXPECT_TRUE(hub.setPlayerName(a.id, "P1").ok());
  // Setting one's own id again is accepted while any other text is refused, so the name that other
  // players see stays the authenticated one.
  EXPECT_EQ(hub.setPlayerName(a.id, "Somebody Else").error().code, ServiceErrorCode::Forbidden);
  hub.createRoom(a.id, std::nullopt, publicRoom("k"));
  ASSERT_EQ(a.listener.joined.players.size(), 1u);
  EXPECT_EQ(a.listener.joined.players[0].nickName, "P1");
}

// Each case puts one host in a fresh four-seat room, lets one seeker try a random join, and clears
// both away. An expected size of 0 accepts a room of any size, as the first case shows; 2 rejects
// the four-seat room and 4 finds it. The "bt" case asks for exactly the value the room holds, so
// only its absence from the lobby properties can make it fail.
TEST_F(RoomHubTest, RandomJoinMatchesEveryExpectedLobbyPropertyExactly) {
  struct Case {
    const char* what;
    std::function<void(RoomOptions&)> room;  // changes to the waiting room
    Properties expected;
    int expectedMaxPlayers;
    std::string version;
    bool joins;
  };
  const Case cases[] = {
      {"same mode, seats and stake", {}, {{"m", std::string("ClassicFourPlayer1000")}}, 0, kVersion, true},
      {"no expectation at all", {}, {}, 0, kVersion, true},
      {"other stake", {}, {{"m", std::string("ClassicFourPlayer500")}}, 0, kVersion, false},
      {"other mode", {}, {{"m", std::string("QuickFourPlayer1000")}}, 0, kVersion, false},
      {"other seats", {}, {{"m", std::string("ClassicTwoPlayer1000")}}, 0, kVersion, false},
      {"integer where the room holds text",
       [](RoomOptions& o) { o.customProperties["m"] = int64_t{7}; },
       {{"m", std::string("7")}},
       0,
       kVersion,
       false},
      {"key that is no lobby property", {}, {{"bt", std::string("1,2;2.0,2.1")}}, 0, kVersion, false},
      {"closed room",
       [](RoomOptions& o) { o.isOpen = false; },
       {{"m", std::string("ClassicFourPlayer1000")}},
       0,
       kVersion,
       false},
      {"invisible room",
       [](RoomOptions& o) { o.isVisible = false; },
       {{"m", std::string("ClassicFourPlayer1000")}},
       0,
       kVersion,
       false},
      {"full room",
       [](RoomOptions& o) { o.maxPlayers = 1; },
       {{"m", std::string("ClassicFourPlayer1000")}},
       0,
       kVersion,
       false},
      {"other size asked for", {}, {{"m", std::string("ClassicFourPlayer1000")}}, 2, kVersion, false},
      {"same size asked for", {}, {{"m", std::string("ClassicFourPlayer1000")}}, 4, kVersion, true},
      {"other game version", {}, {{"m", std::string("ClassicFourPlayer1000")}}, 0, "2.0", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    Client& host = inLobby(fmt::format("H{}", n));
    RoomOptions options = publicRoom("ClassicFourPlayer1000");
    // Cases that leave the waiting room as it is carry an empty function, and calling that would
    // throw.
    if (c.room) c.room(options);
    hub.createRoom(host.id, std::nullopt, options);
    Client& seeker = inLobby(fmt::format("S{}", n), c.version);
    hub.joinRandomRoom(seeker.id, c.expected, c.expectedMaxPlayers);
    const auto lines = seeker.listener.lines();
    ASSERT_FALSE(lines.empty()) << c.what;
    if (c.joins) {
      EXPECT_EQ(lines.back().rfind("joinedRoom", 0), 0u) << c.what;
      // The names are compared because a "joinedRoom" line alone would not show that the seeker
      // landed in the host's room.
      EXPECT_EQ(seeker.listener.joined.name, host.listener.joined.name) << c.what;
    } else {
      // Comparing the whole list also shows that a failed search does not take the seeker out of
      // the lobby: there is no "leftLobby" line.
      EXPECT_EQ(lines, std::vector<std::string>{"randomJoinFailed 5"}) << c.what;  // NoMatchFound
    }
    hub.disconnect(host.id, DisconnectCause::ClientDisconnect);
    hub.disconnect(seeker.id, DisconnectCause::ClientDisconnect);
    // A room left over from one case could satisfy the next seeker, so the loop stops here if one
    // remains.
    ASSERT_EQ(hub.roomCount(), 0u) << c.what;
  }
}

// Both rooms match equally well and have free seats, so only their age can decide.
TEST_F(RoomHubTest, RandomJoinFillsTheOldestMatchingRoomFirst) {
  Client& first = inLobby("A");
  Client& second = inLobby("B");
  hub.createRoom(first.id, std::string("older"), publicRoom("k"));
  hub.createRoom(second.id, std::string("newer"), publicRoom("k"));
  Client& seeker = inLobby("C");
  hub.joinRandomRoom(seeker.id, {{"m", std::string("k")}}, 0);
  EXPECT_EQ(seeker.listener.joined.name, "older");
}

TEST_F(RoomHubTest, CreatingAndJoiningTellEveryoneInOrder) {
  Client& a = inLobby("A");
  hub.createRoom(a.id, std::string("12345678"), publicRoom("k"));
  // The creator goes through the normal join as well: it leaves the lobby, hears that the room
  // exists, and then joins it as actor 1.
  EXPECT_EQ(a.listener.take(),
            (std::vector<std::string>{"leftLobby", "createdRoom", "joinedRoom 12345678 actor 1 players 1 master 1"}));
  Client& b = inLobby("B");
  hub.joinRoom(b.id, "12345678");
  EXPECT_EQ(b.listener.take(),
            (std::vector<std::string>{"leftLobby", "joinedRoom 12345678 actor 2 players 2 master 1"}));
  // Only the player already inside gets "playerConnected"; the joiner learns of everyone, itself
  // included, from its snapshot.
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{"playerConnected 2 B"});
  // Entry order and custom properties reach the joiner.
  ASSERT_EQ(b.listener.joined.players.size(), 2u);
  EXPECT_EQ(b.listener.joined.players[0].nickName, "A");
  EXPECT_EQ(b.listener.joined.customProperties.at("fp"), PropertyValue(int64_t{2}));
  EXPECT_EQ(propertyText(b.listener.joined.customProperties.at("bt")), "1,2;2.0,2.1");
}

// B stays outside through the first three failures, so each one can be put down to a single cause.
TEST_F(RoomHubTest, NamedRoomsFailWithACodeWhenTakenMissingClosedOrFull) {
  Client& a = inLobby("A");
  // Two seats, so that B's later join is the one that fills the room.
  hub.createRoom(a.id, std::string("room-1"), publicRoom("k", 2));
  Client& b = inLobby("B");
  hub.createRoom(b.id, std::string("room-1"), publicRoom("k"));
  EXPECT_EQ(b.listener.take(), std::vector<std::string>{"createRoomFailed 4"});  // NameTaken
  hub.joinRoom(b.id, "no-such-room");
  EXPECT_EQ(b.listener.take(), std::vector<std::string>{"joinRoomFailed 3"});  // RoomNotFound
  // Only one of the two seats is taken at this point, so code 2 can come from the closed room
  // alone and not from a full one.
  ASSERT_TRUE(hub.setRoomOpen(a.id, false).ok());
  hub.joinRoom(b.id, "room-1");
  EXPECT_EQ(b.listener.take(), std::vector<std::string>{"joinRoomFailed 2"});  // RoomClosed
  ASSERT_TRUE(hub.setRoomOpen(a.id, true).ok());
  hub.joinRoom(b.id, "room-1");
  Client& c = inLobby("C");
  hub.joinRoom(c.id, "room-1");
  EXPECT_EQ(c.listener.take(), std::vector<std::string>{"joinRoomFailed 1"});  // RoomFull
  // Nobody may be in one room twice, nor create or join while in a room.
  hub.createRoom(b.id, std::string("another"), publicRoom("k"));
  // B is now in room-1, and its successful join has left lines of its own, so only the last line
  // is looked at.
  EXPECT_EQ(b.listener.lines().back(), "createRoomFailed 6");
  // A room that emptied frees its name.
  hub.disconnect(a.id, DisconnectCause::ClientDisconnect);
  hub.disconnect(b.id, DisconnectCause::ClientDisconnect);
  hub.createRoom(c.id, std::string("room-1"), publicRoom("k"));
  // Actor 1 shows that this is a new room under the old name, with its numbering started afresh.
  EXPECT_EQ(c.listener.lines().back(), "joinedRoom room-1 actor 1 players 1 master 1");
}

// The clients stay in their rooms, so all 20 rooms exist together and a repeated name would shrink
// the set.
TEST_F(RoomHubTest, RoomsWithoutANameGetDistinctNames) {
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    Client& c = inLobby(fmt::format("U{}", i));
    hub.createRoom(c.id, std::nullopt, publicRoom("k"));
    names.insert(c.listener.joined.name);
  }
  EXPECT_EQ(names.size(), 20u);
}

// The host and an early joiner take two of three seats, then eight threads compete for the last
// one. Rooms of earlier rounds stay, but they are full, so a random join in this round can only
// find this round's room.
TEST_F(RoomHubTest, RacingJoinsNeverPassTheSeatLimit) {
  for (int round = 0; round < 20; ++round) {
    Client& host = inLobby(fmt::format("host{}", round));
    const std::string name = fmt::format("race-{}", round);
    hub.createRoom(host.id, name, publicRoom("race", 3));
    Client& early = inLobby(fmt::format("early{}", round));
    hub.joinRoom(early.id, name);  // one seat left
    constexpr int kRacers = 8;
    std::vector<Client*> racers;
    for (int i = 0; i < kRacers; ++i) racers.push_back(&inLobby(fmt::format("r{}-{}", round, i)));
    // Counts one arrival per racer, so every thread waits until the last has started and the joins
    // overlap as much as possible.
    std::latch start(kRacers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRacers; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        // Odd racers join by name and even ones by random match, so both ways in are tested
        // against the same seat limit. The index is captured by value because the loop variable
        // changes while the threads run.
        if (i % 2)
          hub.joinRoom(racers[i]->id, name);
        else
          hub.joinRandomRoom(racers[i]->id, {{"m", std::string("race")}}, 0);
      });
    for (auto& t : threads) t.join();
    int joined = 0;
    // The winner's last line stays "joinedRoom", since nobody can enter the full room after it.
    for (Client* r : racers)
      if (r->listener.lines().back().rfind("joinedRoom", 0) == 0) ++joined;
    EXPECT_EQ(joined, 1) << "round " << round;
    EXPECT_EQ(hub.roomSnapshot(name)->players.size(), 3u);
  }
}

TEST_F(RoomHubTest, MasterPassesToTheEarliestRemainingPlayer) {
  Client& a = inLobby("A");
  hub.createRoom(a.id, std::string("r"), publicRoom("k"));
  Client& b = inLobby("B");
  Client& c = inLobby("C");
  Client& d = inLobby("D");
  hub.joinRoom(b.id, "r");
  hub.joinRoom(c.id, "r");
  hub.joinRoom(d.id, "r");
  // Drops the join lines, so each list below starts from a room that holds actors 1 to 4.
  for (Client* x : {&a, &b, &c, &d}) x->listener.take();

  // A non-master leaving switches nothing.
  ASSERT_TRUE(hub.leaveRoom(c.id).ok());
  EXPECT_EQ(b.listener.take(), std::vector<std::string>{"playerDisconnected 3 C"});
  // The master leaving: every remaining player hears the leave, then the new master (B, entered before D).
  ASSERT_TRUE(hub.leaveRoom(a.id).ok());
  const std::vector<std::string> expected{"playerDisconnected 1 A", "masterSwitched 2 B"};
  EXPECT_EQ(b.listener.take(), expected);
  // D's lines were not taken after C left, so its list covers both departures in order.
  EXPECT_EQ(d.listener.take(),
            (std::vector<std::string>{"playerDisconnected 3 C", "playerDisconnected 1 A", "masterSwitched 2 B"}));
  EXPECT_EQ(hub.roomSnapshot("r")->masterActorId, 2);
  // Actor ids are never reused: a newcomer gets 5.
  hub.joinRoom(c.id, "r");
  // C was actor 3 before it left. Ids 1 to 4 have been given out, so it returns as 5 and now ranks
  // behind D.
  EXPECT_EQ(c.listener.localActor, 5);
  // A dropped master hands over the same way.
  hub.disconnect(b.id, DisconnectCause::ConnectionLost);
  // The room is open, so the lost connection gives up its seat at once. D takes over as actor 4,
  // because the returned C counts from its new entry as 5.
  EXPECT_EQ(d.listener.take(),
            (std::vector<std::string>{"playerConnected 5 C", "playerDisconnected 2 B", "masterSwitched 4 D"}));
}

TEST_F(RoomHubTest, EventsReachEveryOtherPlayerInSendOrderAndNeverTheSender) {
  Client& a = inLobby("A");
  hub.createRoom(a.id, std::string("r"), publicRoom("k"));
  Client& b = inLobby("B");
  Client& c = inLobby("C");
  hub.joinRoom(b.id, "r");
  hub.joinRoom(c.id, "r");
  for (Client* x : {&a, &b, &c}) x->listener.take();

  // Two senders take turns and all three kinds of content occur, so C, which sends nothing, has to
  // see one common order across senders.
  ASSERT_TRUE(hub.raiseEvent(a.id, 50, std::string("6;2")).ok());
  ASSERT_TRUE(hub.raiseEvent(b.id, 179, int32_t{0}).ok());
  ASSERT_TRUE(hub.raiseEvent(a.id, 51, std::string("3;0;5")).ok());
  ASSERT_TRUE(hub.raiseEvent(a.id, 174, std::monostate{}).ok());
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{"event 179 int 0 from 2"});
  EXPECT_EQ(b.listener.take(),
            (std::vector<std::string>{"event 50 '6;2' from 1", "event 51 '3;0;5' from 1", "event 174 none from 1"}));
  EXPECT_EQ(c.listener.take(), (std::vector<std::string>{"event 50 '6;2' from 1", "event 179 int 0 from 2",
                                                         "event 51 '3;0;5' from 1", "event 174 none from 1"}));
  // Bounded contents; no events outside a room.
  EXPECT_FALSE(hub.raiseEvent(a.id, 175, std::string(5000, 'x')).ok());
  Client& outsider = inLobby("Z");
  EXPECT_FALSE(hub.raiseEvent(outsider.id, 50, std::string("1;0")).ok());
  // B's lines were taken before the two refused events, so an empty list shows that neither was
  // passed on.
  EXPECT_TRUE(b.listener.lines().empty());
}

TEST_F(RoomHubTest, LeavingReturnsToTheMasterServer) {
  Client& a = inLobby("A");
  hub.createRoom(a.id, std::string("r"), publicRoom("k"));
  a.listener.take();
  ASSERT_TRUE(hub.leaveRoom(a.id).ok());
  // Leaving ends on the master server and not in the lobby, which is why joinLobby is called again
  // before the next room is created.
  EXPECT_EQ(a.listener.take(), (std::vector<std::string>{"leftRoom", "connectedToMaster"}));
  EXPECT_EQ(hub.roomCount(), 0u);
  // From the master server it can join the lobby and a room again.
  ASSERT_TRUE(hub.joinLobby(a.id).ok());
  // Reusing the name works because the room vanished with its last player.
  hub.createRoom(a.id, std::string("r"), publicRoom("k"));
  EXPECT_EQ(a.listener.take(), (std::vector<std::string>{"joinedLobby", "leftLobby", "createdRoom",
                                                         "joinedRoom r actor 1 players 1 master 1"}));
}

TEST_F(RoomHubTest, ADroppedClientLeavesItsRoomAndTheOthersAreTold) {
  // With two seats the room starts full, so C can get in further down only if B's seat was really
  // released.
  auto [a, b] = twoInRoom(2);
  hub.disconnect(b.id, DisconnectCause::ConnectionLost);
  hub.disconnect(b.id, DisconnectCause::ConnectionLost);  // a second report changes nothing
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{"playerDisconnected 2 B"});
  EXPECT_EQ(b.listener.take(), std::vector<std::string>{"disconnected 1"});  // ConnectionLost
  EXPECT_EQ(hub.roomSnapshot("r")->players.size(), 1u);
  // Its seat is free again.
  Client& c = inLobby("C");
  hub.joinRandomRoom(c.id, {{"m", std::string("k")}}, 0);
  // The random search finds the room, so it is offered to seekers again and not merely kept.
  EXPECT_EQ(c.listener.joined.name, "r");
  hub.disconnect(a.id, DisconnectCause::ClientDisconnect);
  hub.disconnect(c.id, DisconnectCause::ClientDisconnect);
  EXPECT_EQ(hub.roomCount(), 0u);
  EXPECT_EQ(hub.connectionCount(), 0u);
}

TEST_F(RoomHubTest, RoomListShowsVisibleRoomsWithTheirLobbyPropertiesOnly) {
  Client& a = inLobby("A");
  hub.createRoom(a.id, std::string("public"), publicRoom("k"));
  Client& b = inLobby("B");
  RoomOptions privateRoom;
  // Visibility is left at its default, and the room does appear in the list below. Its name and
  // properties are the only things that set it apart.
  privateRoom.maxPlayers = 4;
  privateRoom.customProperties = {{"pc", int64_t{500}}, {"rt", int64_t{1}}, {"hidden", std::string("x")}};
  privateRoom.lobbyProperties = {"pc", "rt"};
  hub.createRoom(b.id, std::string("87654321"), privateRoom);
  Client& c = inLobby("C");
  hub.createRoom(c.id, std::string("invisible"), publicRoom("k"));
  // The room is created visible and hidden afterwards, so the list has to follow a later change
  // too.
  ASSERT_TRUE(hub.setRoomVisible(c.id, false).ok());

  Client& looker = inLobby("L");
  // The entries are checked by index, so the order of creation is part of what is expected.
  const auto list = hub.roomList(looker.id);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "public");
  EXPECT_EQ(list[0].lobbyProperties.size(), 1u);  // "v" has no value, "bt" is not a lobby property
  EXPECT_EQ(list[1].name, "87654321");
  EXPECT_EQ(list[1].playerCount, 1);
  EXPECT_EQ(propertyInt(list[1].lobbyProperties.at("pc")), 500);
  EXPECT_FALSE(list[1].lobbyProperties.contains("hidden"));
  EXPECT_TRUE(hub.roomList(a.id).empty());  // inside a room there is no lobby list
}

TEST_F(RoomHubTest, PropertyChangesReachEveryMemberAndAreBounded) {
  auto [a, b] = twoInRoom();
  // B is not the master, yet it may close and hide the room; the rule that only the master may act
  // covers the properties.
  ASSERT_TRUE(hub.setRoomOpen(b.id, false).ok());
  ASSERT_TRUE(hub.setRoomVisible(b.id, false).ok());
  // A monostate value removes its key. The room starts with "m", "bt" and "fp"; dropping "fp" and
  // adding "x" leaves three again, so every line below says "properties 3" and only the contains
  // check reveals the removal.
  ASSERT_TRUE(hub.setRoomProperties(a.id, {{"fp", std::monostate{}}, {"x", int64_t{1}}}).ok());
  const std::vector<std::string> expected{"properties 3 open false visible true",
                                          "properties 3 open false visible false",
                                          "properties 3 open false visible false"};
  // The caller hears its own change as well, unlike a sender with raiseEvent.
  EXPECT_EQ(a.listener.take(), expected);
  EXPECT_EQ(b.listener.take(), expected);
  EXPECT_FALSE(hub.roomSnapshot("r")->customProperties.contains("fp"));

  EXPECT_FALSE(hub.setRoomProperties(a.id, {{"big", std::string(5000, 'x')}}).ok());
  Properties many;
  // Each value is small, so the refusal comes from the number of properties and not from their
  // size.
  for (int i = 0; i < 40; ++i) many[fmt::format("k{}", i)] = int64_t{i};
  EXPECT_FALSE(hub.setRoomProperties(a.id, many).ok());
  Client& c = inLobby("C");
  hub.createRoom(c.id, std::string(100, 'n'), publicRoom("k"));
  // A name of 100 characters and, below, a room of 100 seats are both refused with code 7. C stays
  // in the lobby each time, since no other line is recorded.
  EXPECT_EQ(c.listener.take(), std::vector<std::string>{"createRoomFailed 7"});
  RoomOptions tooBig = publicRoom("k", 100);
  hub.createRoom(c.id, std::string("big"), tooBig);
  EXPECT_EQ(c.listener.take(), std::vector<std::string>{"createRoomFailed 7"});
}

// A connection lost while the room is closed (its match runs) keeps the seat for the grace: the others hear
// that the player is away, what the room says meanwhile waits for it, and the same user comes back to the
// same actor with the count of its events the hub took; nobody else can take the seat; past the grace the
// seat leaves as any lost connection's does.
TEST_F(RoomHubTest, ALostConnectionInARunningMatchKeepsTheSeatForTheGrace) {
  Client& a = inLobby("A");
  hub.createRoom(a.id, std::string("r"), publicRoom("k", 2));
  Client& b = inLobby("B");
  hub.joinRoom(b.id, "r");
  // Closing the room is what makes a lost connection keep its seat; the end of this test shows the
  // open case.
  ASSERT_TRUE(hub.setRoomOpen(a.id, false).ok());
  // This is the one event of B that the hub takes before the loss, and it is the "taken 1" in the
  // rejoin line below.
  ASSERT_TRUE(hub.raiseEvent(b.id, 179, int32_t{0}).ok());
  a.listener.take();
  b.listener.take();

  hub.disconnect(b.id, DisconnectCause::ConnectionLost);
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{"playerAway 2 B"});
  EXPECT_EQ(b.listener.take(), std::vector<std::string>{"disconnected 1"});
  EXPECT_EQ(hub.roomSnapshot("r")->players.size(), 2u);
  // Sent while B is away. Both events are held for it and arrive right after "rejoinedRoom", in
  // the order they were sent.
  ASSERT_TRUE(hub.raiseEvent(a.id, 50, std::string("4;0")).ok());
  ASSERT_TRUE(hub.raiseEvent(a.id, 172, int32_t{0}).ok());
  clock.advanceMillis(30000);
  // Half a minute is within the grace, so this call must not remove the seat.
  hub.expireAway();

  // Another player cannot take the seat; the same user gets it back with what it missed, in order.
  Client& c = connect("C");
  hub.rejoinRoom(c.id, "r");
  // A user without a seat here gets the same code as for a room that does not exist.
  EXPECT_EQ(c.listener.take(), (std::vector<std::string>{"connectedToMaster", "joinRoomFailed 3"}));
  Client& back = connect("B");
  hub.rejoinRoom(back.id, "r");
  EXPECT_EQ(back.listener.take(), (std::vector<std::string>{"connectedToMaster", "rejoinedRoom r actor 2 players 2 taken 1",
                                                            "event 50 '4;0' from 1", "event 172 int 0 from 1"}));
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{"playerReturned 2 B"});
  ASSERT_TRUE(hub.raiseEvent(back.id, 50, std::string("2;1")).ok());
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{"event 50 '2;1' from 2"});

  // Lost again, and not back within the grace: the seat leaves.
  hub.disconnect(back.id, DisconnectCause::ConnectionLost);
  // Time away counts from the second loss, and the earlier 30 seconds do not add to it. At 59
  // seconds the seat is still held; 2 more make 61, and the next expireAway releases it. The grace
  // must therefore end between those two points.
  clock.advanceMillis(59000);
  hub.expireAway();
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{"playerAway 2 B"});
  clock.advanceMillis(2000);
  hub.expireAway();
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{"playerDisconnected 2 B"});
  Client& late = connect("B");
  hub.rejoinRoom(late.id, "r");
  // Even the former holder is refused once the seat has expired; it has to enter as a new player
  // through joinRoom.
  EXPECT_EQ(late.listener.take(), (std::vector<std::string>{"connectedToMaster", "joinRoomFailed 3"}));
  // A client that leaves by choice, or a lost one while the room is open, leaves at once (as before).
  ASSERT_TRUE(hub.setRoomOpen(a.id, true).ok());
  hub.joinRoom(late.id, "r");
  a.listener.take();
  hub.disconnect(late.id, DisconnectCause::ConnectionLost);
  // B now has actor id 3, because its old id 2 is not given out again, and no "playerAway" comes
  // first.
  EXPECT_EQ(a.listener.take(), std::vector<std::string>{"playerDisconnected 3 B"});
}

TEST_F(RoomHubTest, OnlyTheMasterRewritesTheRoomsProperties) {
  auto [a, b] = twoInRoom();
  // A member that is not master cannot plant a bot plan or a first seat for the players who join later.
  EXPECT_EQ(hub.setRoomProperties(b.id, {{"bt", std::string("6,6;0.1,0.1")}}).error().code,
            ServiceErrorCode::Forbidden);
  EXPECT_EQ(hub.setRoomProperties(b.id, {{"fp", std::monostate{}}}).error().code, ServiceErrorCode::Forbidden);
  // A refused change is not announced, so the master hears nothing of either attempt.
  EXPECT_TRUE(a.listener.take().empty());
  EXPECT_EQ(std::get<std::string>(hub.roomSnapshot("r")->customProperties.at("bt")), "1,2;2.0,2.1");
  EXPECT_TRUE(hub.roomSnapshot("r")->customProperties.contains("fp"));
  // Once the master left, the new master may.
  ASSERT_TRUE(hub.leaveRoom(a.id).ok());
  // B became master when A left, so the kind of call refused above now succeeds for the same
  // connection.
  EXPECT_TRUE(hub.setRoomProperties(b.id, {{"fp", int64_t{1}}}).ok());
  EXPECT_EQ(std::get<int64_t>(hub.roomSnapshot("r")->customProperties.at("fp")), 1);
}

// Builds its own hub because the fixture's uses default settings. With 10 events a second and a
// burst of 20, small numbers are enough to reach the limit, and the manual clock keeps the refill
// exact.
TEST(RoomHubEventRate, EachConnectionsEventsAreBoundedByItsOwnBudget) {
  testing::FixedTokens tokens;
  ManualServiceClock clock;
  RoomHubSettings settings;
  settings.maxEventsPerSecond = 10;
  settings.eventBurst = 20;
  RoomHub hub(tokens, settings, &clock);
  RecordingRoomListener la, lb;
  const RoomConnectionId a = hub.connect(la, {"A", {{"Token", "T-A"}}}, kVersion);
  const RoomConnectionId b = hub.connect(lb, {"B", {{"Token", "T-B"}}}, kVersion);
  RoomOptions options;
  options.maxPlayers = 2;
  hub.createRoom(a, std::string("r"), options);
  hub.joinRoom(b, "r");
  // Takes the lines as it counts, so each call reports only the events since the previous call for
  // that listener.
  auto eventsHeardBy = [](RecordingRoomListener& l) {
    const auto lines = l.take();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& s) { return s.rfind("event", 0) == 0; });
  };
  la.take();
  lb.take();
  // No time passes in this loop, so the 20 events use up the whole burst and the next one is
  // refused.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(hub.raiseEvent(a, 50, int32_t{i}).ok()) << i;
  auto refused = hub.raiseEvent(a, 50, int32_t{20});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ServiceErrorCode::LimitExceeded);
  EXPECT_EQ(refused.error().message, "Event rate limit exceeded: at most 10 events per second (burst 20)");
  // Exactly 20 shows that the refused event was not delivered either.
  EXPECT_EQ(eventsHeardBy(lb), 20);
  EXPECT_TRUE(hub.raiseEvent(b, 50, int32_t{0}).ok());  // the other member's budget is its own
  clock.advanceMillis(500);                              // half a second: five more
  // At 10 a second, 500 milliseconds give back 5 events, so five are accepted and the sixth is
  // refused.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(hub.raiseEvent(a, 50, int32_t{i}).ok()) << i;
  EXPECT_FALSE(hub.raiseEvent(a, 50, int32_t{5}).ok());
  EXPECT_EQ(eventsHeardBy(lb), 5);
  // A hears only the single event from B, since its own are not sent back to it.
  EXPECT_EQ(eventsHeardBy(la), 1);
}

}  // namespace
}  // namespace td
