// The in-match chat window: what it offers for the packs a record owns, and what sending does.
#include <gtest/gtest.h>

#include "match/chat_window_controller.h"
#include "match/match_events.h"
#include "match_fixture.h"

namespace td {
namespace {

using testing::MatchDevice;

// Drives the chat window of a match device whose room records raised events. buildButtons() reads
// the Chats and Emoji strings of the player data, so a test sets them before the window builds.
// The table's sizes follow from 18 free phrases plus 6 per chat pack, and 12 free emoji plus 12
// per emoji pack: two emoji packs give 12 + 24 = 36. The sending test then follows a click through
// to the event, the closed window and the sender's own bubble.
TEST(ChatWindow, OffersFreeItemsAndOwnedPacks) {
  struct Case {
    const char* what;
    std::string chats, emoji;
    size_t phrases, emojiButtons;
  };
  const std::vector<Case> cases = {
      {"nothing bought", "", "", 18, 12},
      {"emoji pack 1", "", ";'0'", 18, 24},
      {"chat pack 1 and emoji packs 1 and 3", ";'1'", ";'0';'2'", 24, 36},
      {"every pack", ";'0';'1';'2';'3';'4';'5'", ";'0';'1';'2';'3';'4'", 54, 72},
  };
  for (auto& c : cases) {
    MatchDevice a("a", {{"b"}});
    App::Scope scope(a.app);
    (*a.gm().myPlayerData.data)["Chats"] = c.chats;
    (*a.gm().myPlayerData.data)["Emoji"] = c.emoji;
    a.hud.chat->buildButtons();
    EXPECT_EQ(a.hud.chat->phrases().size(), c.phrases) << c.what;
    EXPECT_EQ(a.hud.chat->emojiIndices().size(), c.emojiButtons) << c.what;
    EXPECT_EQ(a.hud.chat->gridView->children().size(), c.phrases) << c.what;
  }
  MatchDevice a("a", {{"b"}});
  App::Scope scope(a.app);
  (*a.gm().myPlayerData.data)["Chats"] = ";'1'";
  a.hud.chat->buildButtons();
  auto& phrases = a.hud.chat->phrases();
  // The pack's phrases follow the 18 free ones, so index 18 is its first and 21 its fourth.
  EXPECT_EQ(phrases[18], ":)");
  EXPECT_EQ(phrases[21], ";D");
}

TEST(ChatWindow, SendingClosesTheWindowShowsTheOwnBubbleAndRaisesTheEvent) {
  MatchDevice a("a", {{"b"}});
  a.start(0);
  App::Scope scope(a.app);
  (*a.gm().myPlayerData.data)["Chats"] = ";'1'";
  ASSERT_TRUE(a.hud.chatButton->GetComponent<Button>()->Click());
  a.app.tick(1.0 / 60);  // the window starts and builds its buttons
  EXPECT_EQ(a.hud.chatButton->Find("Text")->GetComponent<Text>()->text, "X");
  SceneObject* semicolonD = nullptr;
  for (auto& b : a.hud.chat->gridView->children())
    if (b->Find("Text")->GetComponent<Text>()->text == ";D") semicolonD = b.get();
  ASSERT_TRUE(semicolonD);
  ASSERT_TRUE(semicolonD->GetComponent<Button>()->Click());
  ASSERT_EQ(a.room->count(match::kChatPhrase), 1);
  // The content is the phrase, a semicolon and the sender's id. This phrase itself starts with a
  // semicolon, so splitting at the first one would give an empty phrase.
  EXPECT_EQ(a.room->raised.back().content, EventContent(std::string(";D;a")));
  EXPECT_FALSE(a.gui->chatWindow->activeSelf());
  EXPECT_EQ(a.hud.chatButton->Find("Text")->GetComponent<Text>()->text, "CHAT");
  auto& mine = *a.gui->playerObjects[a.gui->myIndex];
  EXPECT_TRUE(mine.ChatBubble->activeSelf());
  EXPECT_EQ(mine.ChatBubbleText->GetComponent<Text>()->text, ";D");
  EXPECT_TRUE(a.log->contains("Button Clicked ;D"));
  // Emoji, and nothing sent offline.
  a.hud.chat->SendMessageEventEmoji(13);
  EXPECT_EQ(a.room->raised.back().content, EventContent(std::string("13;a")));
  a.gm().offlineMode = true;
  a.hud.chat->SendMessageEvent("Hi");
  // The count is still 1: the emoji went out under a different event code, and the offline phrase
  // changed only the local bubble.
  EXPECT_EQ(a.room->count(match::kChatPhrase), 1);
  EXPECT_EQ(mine.ChatBubbleText->GetComponent<Text>()->text, "Hi");
}

}  // namespace
}  // namespace td
