// What the player sees of the turn timer and of lost turns: the last quarter of a count turns the ring to the
// warning colour and counts the seconds down over the avatar; a turn lost to the timer or to a third 6 is
// said on screen; LEAVE asks first, naming the stake, while the local player still plays.
#include <gtest/gtest.h>

#include "match/leave_confirm_dialog.h"
#include "match/match_note.h"
#include "match/update_player_timer.h"
#include "match_fixture.h"

namespace td {
namespace {

using testing::MatchDevice;

UpdatePlayerTimer& timerOf(MatchDevice& d, int seat) {
  return *d.gm().playerObjects[seat]->timer->GetComponent<UpdatePlayerTimer>();
}

bool ringWarns(MatchDevice& d, int seat) {
  const Color c = timerOf(d, seat).GetComponent<Image>()->color;
  const Color w = timerOf(d, seat).warningColour;
  return c.r == w.r && c.g == w.g && c.b == w.b;
}

std::string countShown(MatchDevice& d, int seat) {
  Text* t = timerOf(d, seat).countText.get();
  return t && t->gameObject().activeInHierarchy() ? t->text : std::string();
}

TEST(TurnTimerLook, TheLastQuarterTurnsTheRingAndCountsTheSecondsThenTheLostTurnIsSaid) {
  MatchDevice a("a", {{"b"}});  // seats a, b; a (the local player) on turn
  a.start(0);
  App::Scope scope(a.app);
  ASSERT_EQ(a.gui->currentPlayerIndex, 0);
  ASSERT_FLOAT_EQ(a.gm().playerTime, 20);
  a.run(14.5);
  EXPECT_FALSE(ringWarns(a, 0));
  EXPECT_EQ(countShown(a, 0), "");
  a.run(1.0);  // 15.5 s in: 4.5 s left
  EXPECT_TRUE(ringWarns(a, 0));
  EXPECT_EQ(countShown(a, 0), "5");
  a.run(2.0);  // 2.5 s left
  EXPECT_EQ(countShown(a, 0), "3");
  EXPECT_EQ(a.hud.note->shown(), "");

  // A refill (a new decision) brings the ring's own colour back and hides the count.
  a.gui->restartTimer();
  EXPECT_FALSE(ringWarns(a, 0));
  EXPECT_EQ(countShown(a, 0), "");

  a.run(20.2);  // runs out: the turn passes and the player is told why, once
  EXPECT_EQ(a.room->count(match::kTurnOver), 1);
  EXPECT_EQ(a.gui->currentPlayerIndex, 1);
  EXPECT_EQ(a.hud.note->shown(), "Time's up: your turn passed");
  EXPECT_EQ(a.log->count("Match note: Time's up: your turn passed"), 1);
  // The display that was hidden keeps nothing of the warning for its next turn.
  EXPECT_FALSE(ringWarns(a, 0));
  EXPECT_EQ(countShown(a, 0), "");
  // The opponent's display counts down too (for the eye only: that device passes its own turn).
  a.run(16);
  EXPECT_TRUE(ringWarns(a, 1));
  EXPECT_EQ(countShown(a, 1), "4");
  a.run(MatchNote::kSeconds);
  EXPECT_EQ(a.hud.note->shown(), "") << "the note goes after a few seconds";
}

TEST(TurnTimerLook, SecondsLeftAreRoundedUpAndShownOnlyInTheLastQuarter) {
  struct Case {
    float fill, turn;
    bool warning;
    int seconds;
  };
  for (const Case& c : {Case{1.0f, 20, false, 20}, Case{0.25f, 20, false, 5}, Case{0.2499f, 20, true, 5},
                        Case{0.2f, 20, true, 4}, Case{0.01f, 20, true, 1}, Case{0.0f, 20, true, 0},
                        Case{0.5f, 0, false, 0}, Case{0.1f, 4, true, 1}}) {
    const match::TimerLook look = match::timerLook(c.fill, c.turn);
    EXPECT_EQ(look.warning, c.warning) << c.fill << " of " << c.turn;
    EXPECT_EQ(look.secondsLeft, c.seconds) << c.fill << " of " << c.turn;
  }
}

TEST(LostTurnNote, AThirdSixNamesTheSeatWhoseTurnPasses) {
  MatchDevice a("a", {{"_BOT0"}}, MyGameType::TwoPlayer, 500);  // seats _BOT0, a
  a.start(0);
  App::Scope scope(a.app);
  ASSERT_EQ(a.gm().currentPlayer->id, "_BOT0");
  a.gui->TurnLost(LostTurn::ThirdSix);
  EXPECT_EQ(a.hud.note->shown(), "Third 6 in a row: Name _BOT0's turn passed");
  a.gui->setCurrentPlayerIndex(0);
  ASSERT_EQ(a.gm().currentPlayer->id, "a");
  a.gui->TurnLost(LostTurn::ThirdSix);
  EXPECT_EQ(a.hud.note->shown(), "Third 6 in a row: your turn passed");
}

Button& buttonOf(SceneObject& window, const char* path) {
  SceneObject* o = window.Find(path);
  EXPECT_TRUE(o) << path;
  return *o->GetComponent<Button>();
}

TEST(LeaveConfirm, LeavingWhilePlayingAsksWithTheStakeAndStayKeepsTheMatch) {
  MatchDevice a("a", {{"b"}, {"c"}, {"d"}}, MyGameType::FourPlayer, 1000);
  a.start(0);
  App::Scope scope(a.app);
  LeaveConfirmDialog& ask = *a.hud.leaveConfirm;
  ASSERT_TRUE(a.hud.leaveButton->GetComponent<Button>()->Click());
  ASSERT_TRUE(ask.asking());
  EXPECT_EQ(ask.message->text, "You lose your stake of 1000 coins.");
  EXPECT_TRUE(a.app.scenes().pendingScene().empty()) << "nothing is left before the answer";
  EXPECT_FALSE(a.room->left);

  ASSERT_TRUE(buttonOf(*ask.window, "Panel/StayButton").Click());
  EXPECT_FALSE(ask.asking());
  EXPECT_FALSE(a.room->left);
  a.run(1);
  EXPECT_TRUE(a.app.scenes().pendingScene().empty());

  ASSERT_TRUE(a.hud.leaveButton->GetComponent<Button>()->Click());
  ASSERT_TRUE(buttonOf(*ask.window, "Panel/LeaveButton").Click());
  EXPECT_FALSE(ask.asking());
  EXPECT_TRUE(a.room->left);
  EXPECT_EQ(a.app.scenes().pendingScene(), "MenuScene");
}

TEST(LeaveConfirm, AnOfflineMatchAsksTooAndAFinishedPlayerIsNotAsked) {
  MatchDevice a("a", {{"_BOT0"}}, MyGameType::TwoPlayer, 2000);
  a.gm().offlineMode = true;
  a.start(1);
  App::Scope scope(a.app);
  LeaveConfirmDialog& ask = *a.hud.leaveConfirm;
  ask.LeavePressed();
  ASSERT_TRUE(ask.asking());
  EXPECT_EQ(ask.message->text, "You lose your stake of 2000 coins.");
  ask.Stay();

  a.gui->FinishedGame();  // first place: the stake is not at risk any more
  ask.LeavePressed();
  EXPECT_FALSE(ask.asking());
  EXPECT_TRUE(a.gui->FinishWindowActive());
}

}  // namespace
}  // namespace td
