// The turn manager on one or two devices with a fake board: seat order, screen positions, turn order over
// finished and departed seats, payouts, the end of the match, leaving, the timer hand-off, and the entry
// checks of room events.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "match/game_finish_window_controller.h"
#include "match/match_events.h"
#include "match/update_player_timer.h"
#include "platform/engine/widgets.h"
#include "match_fixture.h"

namespace td {
namespace {

using testing::MatchDevice;
using testing::SeatEntry;

std::vector<std::string> idsOf(const GameGUIController& gui) {
  std::vector<std::string> out;
  for (auto& s : gui.playerObjects) out.push_back(s->id);
  return out;
}

// Delivers everything `from` raised since `since` to `to`.
size_t deliver(MatchDevice& from, MatchDevice& to, size_t since = 0) {
  for (size_t i = since; i < from.room->raised.size(); ++i) {
    auto& r = from.room->raised[i];
    // The fixture opens every device's dice for the others itself (MatchDevice::openDiceOfOthers).
    if (r.code == match::kReady || r.code == match::kDiceCommitment || r.code == match::kDiceKey) continue;
    App::Scope scope(to.app);
    to.gui->onEvent(r.code, r.content, to.actorOf(from.room->me.nickName));
  }
  return from.room->raised.size();
}

TEST(TurnManager, DevicesThatGotTheIdsInDifferentOrdersAgreeOnPlayerIndices) {
  MatchDevice carol("carol", {{"alice"}, {"_BOT0"}, {"bob"}});
  MatchDevice bob("bob", {{"_BOT0"}, {"carol"}, {"alice"}});
  carol.start();
  bob.start();
  const std::vector<std::string> expected = {"_BOT0", "alice", "bob", "carol"};
  EXPECT_EQ(idsOf(*carol.gui), expected);
  EXPECT_EQ(idsOf(*bob.gui), expected);
  EXPECT_EQ(carol.gui->myIndex, 3);
  EXPECT_EQ(bob.gui->myIndex, 2);
  EXPECT_EQ(carol.gm().myPlayerIndex, 3);
  // Names travel with their ids, whatever the slot order.
  EXPECT_EQ(carol.gui->playerObjects[1]->name, "Name alice");
  EXPECT_EQ(bob.gui->playerObjects[3]->name, "Name carol");
  EXPECT_TRUE(carol.log->contains("ILOSC GRACZY: 4"));
}

TEST(TurnManager, ScreenPositionsForTwoThreeAndFourSeats) {
  struct Case {
    std::string me;
    std::vector<SeatEntry> others;
    std::vector<int> shown;  // panels shown, by screen position
  };
  const std::vector<Case> cases = {
      {"b", {{"a"}, {"c"}, {"d"}}, {0, 1, 2, 3}},
      {"b", {{"a"}, {"c"}}, {0, 1, 3}},  // local player index 1 of 3
      {"a", {{"b"}, {"c"}}, {0, 1, 2}},
      {"c", {{"a"}, {"b"}}, {0, 2, 3}},
      {"b", {{"a"}}, {0, 2}},            // two seats: the opponent sits opposite
  };
  for (auto& c : cases) {
    MatchDevice d(c.me, c.others);
    d.start();
    App::Scope scope(d.app);
    std::vector<int> shown;
    for (int pos = 0; pos < 4; ++pos)
      if (d.gui->Players[pos]->activeSelf()) shown.push_back(pos);
    EXPECT_EQ(shown, c.shown) << c.me << " with " << c.others.size() + 1 << " seats";
    for (int pos = 0; pos < 4; ++pos) {
      bool used = std::find(shown.begin(), shown.end(), pos) != shown.end();
      EXPECT_EQ(d.gui->PlayersPawns[pos].objectsArray[0]->activeSelf(), used) << "pawns of position " << pos;
    }
    // The local seat sits at position 0 with its panel, timer and pawns.
    auto& mine = *d.gui->playerObjects[d.gui->myIndex];
    EXPECT_EQ(mine.AvatarObject.get(), d.gui->Players[0].get());
    EXPECT_EQ(mine.timer.get(), d.gui->PlayersTimers[0].get());
    EXPECT_EQ(mine.pawns[0].get(), d.gui->PlayersPawns[0].objectsArray[0].get());
  }
}

TEST(TurnManager, TurnsSkipFinishedAndDepartedSeats) {
  MatchDevice a("a", {{"b"}, {"c"}, {"d"}});
  a.start(0);
  EXPECT_EQ(a.board->myTurns, 1);
  App::Scope scope(a.app);
  a.gui->SendFinishTurn();  // a -> b
  EXPECT_EQ(a.room->count(match::kTurnOver), 1);
  EXPECT_EQ(a.gui->currentPlayerIndex, 1);
  EXPECT_EQ(a.board->opponentTurns, 1);
  a.receive(match::kSeatFinished, std::string("b"), "b");
  a.receive(match::kTurnOver, int32_t{1}, "b");  // b finished and hands on: c
  EXPECT_EQ(a.gui->currentPlayerIndex, 2);
  EXPECT_TRUE(a.panel("b")->finished);
  a.gui->onPlayerDisconnected({a.actorOf("c"), "c", "c"});  // c leaves in its own turn: d at once
  EXPECT_EQ(a.gui->currentPlayerIndex, 3);
  EXPECT_EQ(a.removedPawns.size(), 4u);
  a.receive(match::kTurnOver, int32_t{3}, "d");  // d -> a
  EXPECT_EQ(a.gui->currentPlayerIndex, 0);
  EXPECT_EQ(a.board->myTurns, 2);
  a.gui->SendFinishTurn();  // a -> d
  EXPECT_EQ(a.gui->currentPlayerIndex, 3);
  EXPECT_EQ(a.gui->ActivePlayersInRoom, 2);
}

TEST(TurnManager, TurnOverOfAnotherSeatChangesNothingNow) {
  MatchDevice a("a", {{"b"}, {"c"}});
  a.start(1);  // b's turn
  App::Scope scope(a.app);
  a.receive(match::kTurnOver, int32_t{2}, "c");
  EXPECT_EQ(a.gui->currentPlayerIndex, 1);
  EXPECT_EQ(a.gui->heldEvents(), 1u);  // kept for c's turn
  a.receive(match::kTurnOver, int32_t{1}, "b");  // b -> c, and c's hand-off follows at once: c -> a
  EXPECT_EQ(a.gui->currentPlayerIndex, 0);
  EXPECT_EQ(a.gui->heldEvents(), 0u);
}

TEST(TurnManager, APeersEventsOutOfTurnAreHeldUpToABound) {
  MatchDevice a("a", {{"b"}, {"c"}});
  a.start(1);  // b's turn: c's events wait
  App::Scope scope(a.app);
  const size_t bound = match::RemoteTurnQueue::kMaxHeldPerSeat;
  for (size_t i = 0; i < bound + 100; ++i) a.receive(match::kTurnOver, int32_t{2}, "c");
  EXPECT_EQ(a.gui->heldEvents(), bound);
  EXPECT_TRUE(a.log->contains(fmt::format("Dropped event 172: seat 2 has {} events waiting for its turn already", bound)));
  // What was held still runs in its turn: b -> c, then c's first hand-off: c -> a.
  a.receive(match::kTurnOver, int32_t{1}, "b");
  EXPECT_EQ(a.gui->currentPlayerIndex, 0);
  EXPECT_EQ(a.gui->heldEvents(), bound - 1);
}

TEST(TurnManager, RemoteEventsWaitForTheirSeatsTurnAndAnIdleBoard) {
  // Seats: _BOT0 (0), a (1, local), b (2). The bot holds the turn when b's throw, move and hand-off arrive.
  MatchDevice a("a", {{"_BOT0"}, {"b"}});
  a.start(0);
  EXPECT_EQ(a.board->botTurns, 1);
  App::Scope scope(a.app);
  a.receive(match::kDiceThrown, a.throwOf("b"), "b");
  a.receive(match::kPawnMoved, std::string("0;2;6"), "b");
  a.receive(match::kTurnOver, int32_t{2}, "b");
  EXPECT_TRUE(a.applied.empty());
  EXPECT_EQ(a.gui->currentPlayerIndex, 0);
  // The bot's turn ends here; the turn goes to a, who plays and hands on to b.
  a.gui->SendFinishTurn();
  EXPECT_EQ(a.gui->currentPlayerIndex, 1);
  EXPECT_TRUE(a.applied.empty());
  a.boardBusy = true;
  a.gui->SendFinishTurn();  // a -> b; b's events may run, but the board still animates
  EXPECT_EQ(a.gui->currentPlayerIndex, 2);
  EXPECT_TRUE(a.applied.empty());
  a.boardBusy = false;
  // The board animates the move it is given.
  a.gui->board.applyRemoteEvent = [&a](uint8_t code, const EventContent& c) {
    a.applied.push_back({code, c});
    if (code == match::kPawnMoved) a.boardBusy = true;
  };
  a.app.tick(1.0 / 60);
  // The throw, then the move; the hand-off only once the move no longer animates.
  ASSERT_EQ(a.applied.size(), 2u);
  EXPECT_EQ(a.applied[0].code, match::kDiceThrown);
  EXPECT_EQ(a.applied[1].code, match::kPawnMoved);
  EXPECT_EQ(a.gui->currentPlayerIndex, 2);
  a.run(0.5);
  EXPECT_EQ(a.gui->currentPlayerIndex, 2);
  a.boardBusy = false;
  a.app.tick(1.0 / 60);
  EXPECT_EQ(a.gui->currentPlayerIndex, 0);  // b -> _BOT0
  EXPECT_EQ(a.board->botTurns, 2);
}

TEST(TurnManager, MalformedAndUntrustedEventsAreLoggedAndDropped) {
  MatchDevice a("a", {{"b"}, {"c"}});
  a.start(1);
  App::Scope scope(a.app);
  struct Bad {
    uint8_t code;
    EventContent content;
    std::string from;
  };
  const std::vector<Bad> bad = {
      {match::kTurnOver, std::string("1"), "b"},     {match::kTurnOver, int32_t{-1}, "b"},
      {match::kTurnOver, int32_t{3}, "b"},           {match::kTurnOver, std::monostate{}, "b"},
      {match::kTurnOver, int32_t{2}, "b"},           // b speaking for c's seat
      {match::kChatPhrase, int32_t{4}, "b"},         {match::kChatPhrase, std::string("hello"), "b"},
      {match::kChatPhrase, std::string("hi;c"), "b"},  // b in c's name
      {match::kChatEmoji, std::string("-1;b"), "b"}, {match::kChatEmoji, std::string("x;b"), "b"},
      {match::kChatEmoji, std::string("3"), "b"},    {match::kChatEmoji, std::string("3;c"), "b"},
      {match::kFriendRequest, std::string("b;B"), "b"}, {match::kFriendRequest, std::string("c;C;a"), "b"},
      {match::kSeatFinished, int32_t{1}, "b"},       {match::kSeatFinished, std::string(""), "b"},
      {match::kSeatFinished, std::string("c"), "b"},  // b reports c's finish
      {match::kSeatFinished, std::string("zed"), "zed"},  // unknown sender
      {match::kDiceThrown, std::string("9;1"), "b"}, {match::kPawnMoved, std::string("0;1"), "b"},
      {match::kDiceThrown, std::string("3;2"), "b"},  // b throws for c
  };
  for (auto& e : bad) {
    a.log->clear();
    a.receive(e.code, e.content, e.from);
    EXPECT_TRUE(a.log->containsPrefix("Dropped event " + std::to_string(e.code))) << match::describeContent(e.content);
  }
  EXPECT_EQ(a.gui->currentPlayerIndex, 1);
  EXPECT_EQ(a.gui->ActivePlayersInRoom, 3);
  EXPECT_EQ(a.gui->heldEvents(), 0u);
  EXPECT_TRUE(a.applied.empty());
  for (auto& seat : a.gui->playerObjects) EXPECT_FALSE(seat->ChatBubble->activeSelf()) << seat->id;
}

TEST(TurnManager, ChatBubblesShowWhatTheSenderSent) {
  MatchDevice a("a", {{"b"}});
  a.start(0);
  App::Scope scope(a.app);
  a.gui->emojiSprites = {namedPicture("e0"), namedPicture("e1"), namedPicture("e2")};
  auto& b = *a.gui->playerObjects[a.seatOf("b")];
  a.receive(match::kChatPhrase, std::string(";D;b"), "b");
  EXPECT_TRUE(a.log->contains("Received message ;D from b"));
  EXPECT_TRUE(b.ChatBubble->activeSelf());
  EXPECT_EQ(b.ChatBubbleText->GetComponent<Text>()->text, ";D");
  EXPECT_FALSE(b.ChatbubbleImage->activeSelf());
  a.receive(match::kChatEmoji, std::string("1000;b"), "b");
  EXPECT_TRUE(b.ChatbubbleImage->activeSelf());
  EXPECT_EQ(b.ChatbubbleImage->GetComponent<Image>()->sprite->name, "e2");
  EXPECT_FALSE(b.ChatBubbleText->activeSelf());
}

TEST(TurnManager, LocalTimerHandsTheTurnOnOnceAndRemoteTimersOnlyShow) {
  MatchDevice a("a", {{"b"}});
  a.start(0);  // seats a, b
  App::Scope scope(a.app);
  ASSERT_EQ(a.gui->playerObjects[a.gui->currentPlayerIndex]->id, "a");
  auto* mine = a.gui->playerObjects[a.gui->myIndex]->timer->GetComponent<UpdatePlayerTimer>();
  auto* warning = mine->audioSources[0].get();
  a.run(19.8);
  EXPECT_EQ(a.room->count(match::kTurnOver), 0);
  EXPECT_EQ(warning->playCount(), 1);
  a.run(0.4);
  EXPECT_EQ(a.room->count(match::kTurnOver), 1);
  EXPECT_TRUE(a.log->contains("Timer call finish turn"));
  EXPECT_EQ(a.gui->playerObjects[a.gui->currentPlayerIndex]->id, "b");
  // b's display runs out here: nothing is sent, the turn stays with b until b's device hands on.
  a.run(25);
  EXPECT_EQ(a.room->count(match::kTurnOver), 1);
  EXPECT_EQ(a.gui->playerObjects[a.gui->currentPlayerIndex]->id, "b");
  EXPECT_TRUE(a.log->contains("TIME 0"));
  // Next local turn: the warning of this display does not play again.
  a.receive(match::kTurnOver, int32_t{a.seatOf("b")}, "b");
  a.run(21);
  EXPECT_EQ(warning->playCount(), 1);
  EXPECT_EQ(a.room->count(match::kTurnOver), 2);
}

// ------------------------------------------------------------------ finishing and payouts

TEST(TurnManager, FourSeatsLocalFirstIsPaidThreeStakesAndSeesTheTipButton) {
  MatchDevice a("a", {{"b"}, {"c"}, {"d"}}, MyGameType::FourPlayer, 1000);
  a.start(0);
  App::Scope scope(a.app);
  EXPECT_EQ(*a.gm().myPlayerData.value("Coins"), "9000");  // the stake was taken
  EXPECT_EQ(*a.gm().myPlayerData.value("GamesPlayed"), "11");
  a.gui->FinishedGame();
  EXPECT_EQ(*a.gm().myPlayerData.value("Coins"), "12000");
  EXPECT_EQ(*a.gm().myPlayerData.value("TotalEarnings"), "53000");
  EXPECT_EQ(*a.gm().myPlayerData.value("FourPlayerWins"), "5");
  EXPECT_EQ(*a.gm().myPlayerData.value("TwoPlayerWins"), "3");
  EXPECT_EQ(a.room->count(match::kSeatFinished), 1);
  EXPECT_EQ(a.room->count(match::kTurnOver), 1);
  EXPECT_TRUE(a.gui->TIPButtonObject->activeSelf());
  EXPECT_FALSE(a.gui->FinishWindowActive());
  EXPECT_TRUE(a.panel("a")->Crown->activeSelf());
}

TEST(TurnManager, PayoutsBySeatCountPlaceAndTable) {
  struct Case {
    const char* what;
    std::vector<SeatEntry> others;
    MyGameType type;
    int finishBefore;  // other seats that finish before the local player
    std::string coins, earnings, two, four;
  };
  const std::vector<Case> cases = {
      {"four seats, second", {{"b"}, {"c"}, {"d"}}, MyGameType::FourPlayer, 1, "10000", "51000", "3", "4"},
      {"four seats, third", {{"b"}, {"c"}, {"d"}}, MyGameType::FourPlayer, 2, "9000", "50000", "3", "4"},
      {"three seats, first", {{"b"}, {"c"}}, MyGameType::FourPlayer, 0, "11000", "52000", "3", "5"},
      {"three seats, second", {{"b"}, {"c"}}, MyGameType::FourPlayer, 1, "10000", "51000", "3", "4"},
      {"two seats, first", {{"b"}}, MyGameType::TwoPlayer, 0, "11000", "52000", "4", "4"},
      {"private three, first", {{"b"}, {"c"}}, MyGameType::Private, 0, "11000", "52000", "3", "4"},
      {"private four, first", {{"b"}, {"c"}, {"d"}}, MyGameType::Private, 0, "12000", "53000", "3", "4"},
  };
  for (auto& c : cases) {
    MatchDevice a("a", c.others, c.type, 1000);
    a.start(1);  // b's turn
    App::Scope scope(a.app);
    // Others finish one after another in their turns.
    for (int k = 0; k < c.finishBefore; ++k) {
      const std::string id = a.gui->playerObjects[a.gui->currentPlayerIndex]->id;
      a.receive(match::kSeatFinished, id, id);
      a.receive(match::kTurnOver, int32_t{a.gui->currentPlayerIndex}, id);
    }
    // Then it is the local player's turn at some point: hand on until it is.
    for (int guard = 0; guard < 4 && a.gui->playerObjects[a.gui->currentPlayerIndex]->id != "a"; ++guard) {
      const int cur = a.gui->currentPlayerIndex;
      a.receive(match::kTurnOver, int32_t{cur}, a.gui->playerObjects[cur]->id);
    }
    a.gui->FinishedGame();
    EXPECT_EQ(*a.gm().myPlayerData.value("Coins"), c.coins) << c.what;
    EXPECT_EQ(*a.gm().myPlayerData.value("TotalEarnings"), c.earnings) << c.what;
    EXPECT_EQ(*a.gm().myPlayerData.value("TwoPlayerWins"), c.two) << c.what;
    EXPECT_EQ(*a.gm().myPlayerData.value("FourPlayerWins"), c.four) << c.what;
  }
}

TEST(TurnManager, TwoHumansBothResultWindowsOpenAndTheSecondGetsNothing) {
  MatchDevice a("a", {{"b"}}, MyGameType::TwoPlayer, 500);
  MatchDevice b("b", {{"a"}}, MyGameType::TwoPlayer, 500);
  a.start(0);
  b.start(0);
  {
    App::Scope scope(a.app);
    a.gui->FinishedGame();
  }
  EXPECT_FALSE(a.gui->FinishWindowActive());  // waits for b to place itself
  deliver(a, b);
  EXPECT_TRUE(b.gui->FinishWindowActive());
  deliver(b, a, 1);
  EXPECT_TRUE(a.gui->FinishWindowActive());
  {
    App::Scope scope(a.app);
    EXPECT_EQ(*a.gm().myPlayerData.value("Coins"), "10500");
    EXPECT_EQ(*a.gm().myPlayerData.value("TwoPlayerWins"), "4");
  }
  App::Scope scope(b.app);
  EXPECT_EQ(*b.gm().myPlayerData.value("Coins"), "9500");
  EXPECT_EQ(*b.gm().myPlayerData.value("TwoPlayerWins"), "3");
  EXPECT_EQ(idsOf(*b.gui)[0], "a");
  ASSERT_EQ(b.gui->playersFinished.size(), 2u);
  EXPECT_EQ(b.gui->playersFinished[0]->id, "a");
  EXPECT_EQ(b.gui->playersFinished[1]->id, "b");
}

TEST(TurnManager, ALoneBotIsPlacedAtOnceAndTheWindowListsEveryone) {
  // Seats _BOT0 (0), a (1, local), b (2), d (3). d finished first, then a; b leaves; the bot still plays.
  MatchDevice a("a", {{"_BOT0"}, {"b"}, {"d"}}, MyGameType::FourPlayer, 1000);
  a.start(3);
  App::Scope scope(a.app);
  a.receive(match::kSeatFinished, std::string("d"), "d");
  a.receive(match::kTurnOver, int32_t{3}, "d");  // d -> _BOT0
  a.gui->SendFinishTurn();                       // the bot's turn ends: a
  a.gui->FinishedGame();                         // a second, with b and the bot still playing
  EXPECT_FALSE(a.gui->FinishWindowActive());
  a.gui->onPlayerDisconnected({a.actorOf("b"), "b", "b"});
  EXPECT_TRUE(a.gui->FinishWindowActive());
  ASSERT_EQ(a.gui->playersFinished.size(), 3u);
  EXPECT_EQ(a.gui->playersFinished[0]->id, "d");
  EXPECT_EQ(a.gui->playersFinished[1]->id, "a");
  EXPECT_EQ(a.gui->playersFinished[2]->id, "_BOT0");
  auto* w = a.hud.finishWindow;
  EXPECT_TRUE(w->Window->activeSelf());
  EXPECT_TRUE(w->AvatarsMain[2]->activeSelf());
  EXPECT_FALSE(w->AvatarsMain[3]->activeSelf());  // b left: no row
  EXPECT_TRUE(w->Backgrounds[1]->activeSelf());
  EXPECT_FALSE(w->Backgrounds[0]->activeSelf());
  EXPECT_EQ(*a.gm().myPlayerData.value("Coins"), "10000");  // second place: the stake back
}

TEST(TurnManager, TheLastHumanPlayingIsPlacedWhenEverybodyElseFinishedOrLeft) {
  MatchDevice a("a", {{"b"}, {"c"}, {"d"}}, MyGameType::FourPlayer, 1000);
  a.start(1);
  App::Scope scope(a.app);
  for (const char* id : {"b", "c", "d"}) a.gui->onPlayerDisconnected({a.actorOf(id), id, id});
  EXPECT_TRUE(a.gui->FinishWindowActive());
  ASSERT_EQ(a.gui->playersFinished.size(), 1u);
  EXPECT_EQ(*a.gm().myPlayerData.value("Coins"), "12000");  // first: three stakes
}

TEST(TurnManager, LeaveAfterFinishingOpensTheResultWindowAndItsButtonLeaves) {
  MatchDevice a("a", {{"b"}, {"c"}, {"d"}}, MyGameType::FourPlayer, 1000);
  a.start(0);
  App::Scope scope(a.app);
  a.gui->FinishedGame();
  ASSERT_TRUE(a.hud.leaveButton->GetComponent<Button>()->Click());
  EXPECT_TRUE(a.gui->FinishWindowActive());
  EXPECT_TRUE(a.app.scenes().pendingScene().empty());
  auto* w = a.hud.finishWindow;
  EXPECT_TRUE(w->Backgrounds[0]->activeSelf());
  for (int row = 1; row < 4; ++row) {
    EXPECT_TRUE(w->AvatarsMain[row]->activeSelf()) << row;
    EXPECT_FALSE(w->placeIndicators[row]->activeSelf()) << row;
  }
  EXPECT_FALSE(w->PrizeMainObjects[1]->activeSelf());
  ASSERT_TRUE(a.hud.finishLeaveButton->GetComponent<Button>()->Click());
  EXPECT_EQ(a.app.scenes().pendingScene(), "MenuScene");
  EXPECT_TRUE(a.room->left);
  EXPECT_EQ(a.app.prefs().GetInt("GamesPlayed", 0), 2);
}

TEST(TurnManager, AHumanLeavingInTheirOwnTurnPassesTheTurnAndTakesTheirPawnsAway) {
  MatchDevice a("a", {{"b"}, {"c"}, {"_BOT0"}});
  a.start(2);  // seats _BOT0, a, b, c: b's turn
  App::Scope scope(a.app);
  ASSERT_EQ(a.gui->playerObjects[2]->id, "b");
  a.gui->onPlayerDisconnected({a.actorOf("b"), "b", "b"});
  EXPECT_EQ(a.gui->currentPlayerIndex, 3);
  EXPECT_EQ(a.removedPawns.size(), 4u);
  EXPECT_TRUE(a.panel("b")->leftRoomObject->activeSelf());
  EXPECT_FALSE(a.panel("b")->Active);
  EXPECT_EQ(a.gui->ActivePlayersInRoom, 3);
  EXPECT_TRUE(a.log->contains("Active players: 3"));
  // Leaving twice counts once.
  a.gui->onPlayerDisconnected({a.actorOf("b"), "b", "b"});
  EXPECT_EQ(a.gui->ActivePlayersInRoom, 3);
}

TEST(TurnManager, AHumanMissingAtTheStartCountsAsReadyAndLeft) {
  MatchDevice a("a", {{"b"}, {"c", false}, {"_BOT0"}});
  a.app.tick(1.0 / 60);
  App::Scope scope(a.app);
  EXPECT_EQ(a.gm().readyPlayersCount, 3);  // a, the bot, the missing c
  EXPECT_TRUE(a.log->contains("Ready players: 3"));
  EXPECT_EQ(a.gui->ActivePlayersInRoom, 3);
  EXPECT_EQ(a.gui->requiredToStart, 3);
  EXPECT_FALSE(a.panel("c")->Active);
}

TEST(TurnManager, APrivateRoomStartsWithTwoReadySeats) {
  MatchDevice a("a", {{"b"}, {"c"}, {"d"}}, MyGameType::Private);
  a.app.tick(1.0 / 60);
  {
    App::Scope scope(a.app);
    EXPECT_EQ(a.gui->requiredToStart, 2);
    a.gm().readyPlayersCount = 2;
  }
  // The dice of every human seat in the room must be open too (the first throw needs them).
  a.openDiceOfOthers();
  a.run(0.2);
  EXPECT_TRUE(a.gui->AllPlayersReady());
}

TEST(TurnManager, AFinishOfTheLastSeatPlayingWaitsForTheFinishThatCausedIt) {
  // Seats a (local), b, c. a finished; b holds the turn. On b's device b finishes; on c's device c is then
  // the last seat playing and places itself. Here c's finish can arrive before b's.
  MatchDevice a("a", {{"b"}, {"c"}}, MyGameType::FourPlayer, 1000);
  a.start(0);
  App::Scope scope(a.app);
  a.gui->FinishedGame();  // a first; the turn goes to b
  ASSERT_EQ(a.gui->currentPlayerIndex, 1);
  a.receive(match::kSeatFinished, std::string("c"), "c");
  EXPECT_EQ(a.gui->playersFinished.size(), 1u);  // c waits: b still plays here
  a.receive(match::kSeatFinished, std::string("b"), "b");
  ASSERT_EQ(a.gui->playersFinished.size(), 3u);
  EXPECT_EQ(a.gui->playersFinished[1]->id, "b");
  EXPECT_EQ(a.gui->playersFinished[2]->id, "c");
  EXPECT_TRUE(a.gui->FinishWindowActive());
}

TEST(TurnManager, ABoardOnWhichNobodyCanMoveEndsTheMatchByProgress) {
  // Seats _BOT0, a (local), b: nobody can move with any throw (every pawn waits before a locked home).
  MatchDevice a("a", {{"_BOT0"}, {"b"}}, MyGameType::FourPlayer, 1000);
  bool frozen = false;
  a.gui->board.canEverMove = [&frozen](int) { return !frozen; };
  a.gui->board.progress = [](int seat) { return std::vector<int>{150, 204, 204}[seat]; };
  a.start(0);
  App::Scope scope(a.app);
  EXPECT_FALSE(a.gui->FinishWindowActive());
  frozen = true;
  a.gui->SendFinishTurn();  // the bot's turn ends; the next turn finds the board frozen
  EXPECT_TRUE(a.gui->FinishWindowActive());
  EXPECT_TRUE(a.log->contains("No seat can move any more: the match ends"));
  ASSERT_EQ(a.gui->playersFinished.size(), 3u);
  EXPECT_EQ(a.gui->playersFinished[0]->id, "a");  // ties keep player-index order
  EXPECT_EQ(a.gui->playersFinished[1]->id, "b");
  EXPECT_EQ(a.gui->playersFinished[2]->id, "_BOT0");
  EXPECT_EQ(*a.gm().myPlayerData.value("Coins"), "11000");  // first of three: two stakes
  EXPECT_EQ(a.room->count(match::kSeatFinished), 0);  // every device ends it by itself
}

}  // namespace
}  // namespace td

namespace td {
namespace {

using testing::MatchDevice;

// A throw that does not check out is dropped when its seat's turn releases it, with a log line, and the
// seat is treated as having left: its turn passes, its pawns leave, and its later events are dropped.
TEST(TurnManager, AThrowThatDoesNotCheckOutTakesItsSeatOut) {
  struct Case {
    const char* what;
    std::function<EventContent(MatchDevice&)> forge;
  };
  const std::vector<Case> cases = {
      {"another value", [](MatchDevice& a) {
         auto t = *match::parseDiceThrown(a.throwOf("b"), 3);
         t.value = t.value % 6 + 1;
         return match::formatDiceThrown(t);
       }},
      {"the bare form without a reveal", [](MatchDevice& a) {
         auto t = *match::parseDiceThrown(a.throwOf("b"), 3);
         return match::formatDiceThrown({t.value, t.playerIndex});
       }},
      {"a reveal off the chain", [](MatchDevice& a) {
         auto t = *match::parseDiceThrown(a.throwOf("b"), 3);
         t.reveal = std::string(64, 'a');
         return match::formatDiceThrown(t);
       }},
  };
  for (const Case& c : cases) {
    MatchDevice a("a", {{"b"}, {"c"}});
    a.start(1);  // b's turn
    App::Scope scope(a.app);
    a.receive(match::kDiceThrown, c.forge(a), "b");
    a.receive(match::kPawnMoved, std::string("0;1;6"), "b");
    EXPECT_TRUE(a.log->containsPrefix("Dice check failed: event 50 of seat 1 (b)")) << c.what;
    EXPECT_TRUE(a.applied.empty()) << c.what;
    EXPECT_FALSE(a.panel("b")->Active) << c.what;
    EXPECT_FALSE(a.panel("b")->finished) << c.what;
    EXPECT_EQ(a.gui->ActivePlayersInRoom, 2) << c.what;
    EXPECT_EQ(a.gui->currentPlayerIndex, 2) << c.what;  // the turn went on to c
    EXPECT_EQ(a.removedPawns.size(), 4u) << c.what;
    a.log->clear();
    a.receive(match::kTurnOver, int32_t{1}, "b");
    EXPECT_TRUE(a.log->containsPrefix("Dropped event 172: seat 1 was refused for its dice")) << c.what;
    EXPECT_EQ(a.gui->heldEvents(), 0u) << c.what;
  }
  // An honest throw plays.
  MatchDevice a("a", {{"b"}, {"c"}});
  a.start(1);
  App::Scope scope(a.app);
  a.receive(match::kDiceThrown, a.throwOf("b"), "b");
  ASSERT_EQ(a.applied.size(), 1u);
  EXPECT_TRUE(a.panel("b")->Active);
  EXPECT_TRUE(a.log->containsPrefix("Dice throw 1: seat 1 value "));
  // The result window shows each seat's count of every face: b's one throw, nothing for a and c.
  const int value = match::parseDiceThrown(a.applied[0].content, 3)->value;
  a.gui->ShowGameFinishWindow();
  auto* window = a.gui->GameFinishWindow->GetComponent<GameFinishWindowController>();
  ASSERT_TRUE(window && window->DiceCounts);
  EXPECT_TRUE(window->DiceCounts->activeSelf());
  std::string expected;
  for (const char* id : {"a", "b", "c"}) {
    std::array<int, 6> c{};
    if (std::string(id) == "b") c[value - 1] = 1;
    expected += fmt::format("{}Name {}:  1: {}  2: {}  3: {}  4: {}  5: {}  6: {}", expected.empty() ? "" : "\n", id,
                            c[0], c[1], c[2], c[3], c[4], c[5]);
  }
  EXPECT_EQ(window->DiceCounts->GetComponent<Text>()->text, expected);
  std::string faces;
  for (int f = 1; f <= 6; ++f) faces += (f > 1 ? "," : "") + std::to_string(f == value ? 1 : 0);
  EXPECT_TRUE(a.log->contains("Dice faces of seat 1: " + faces));
}

}  // namespace
}  // namespace td
