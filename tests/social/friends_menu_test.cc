// The friends menu on its own: rows made from the session manager's calls, names shortened only at
// creation, the filter, presence values, the removal's confirmation, and the player window's win rate.
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "menu/friends_menu.h"
#include "menu/player_info_controller.h"
#include "platform/engine/engine.h"
#include "scenes/social_windows.h"

namespace td {
namespace {

// Builds the social windows in a fresh App and installs no services, so the tests feed the menu by
// calling it directly. The constructor's App::Scope ends with it, so each test opens its own.
class FriendsMenuTest : public ::testing::Test {
 protected:
  FriendsMenuTest() {
    App::Scope scope(app);
    buildSocialWindows(app);
    app.tick(1.0 / 60);
    menu = app.instance<GameManager>().friendsMenu.get();
  }
  // Reads the text on the label, so a shortened name appears here as the player sees it. Rows that
  // are filtered out or still have no name are missing from the result.
  std::vector<std::string> shownNames() {
    std::vector<std::string> out;
    for (SceneObject* row : menu->rowsOnPage(false)) out.push_back(row->Find("FriendName")->GetComponent<Text>()->text);
    return out;
  }
  // Here row is an index into friendsObjects, in the order the ids were added, and not a position
  // among the shown rows.
  std::string status(int row) {
    return menu->friendsObjects[row]->Find("Status/Text")->GetComponent<Text>()->text;
  }
  App app{App::Options{}};
  FriendsMenu* menu = nullptr;
};

TEST_F(FriendsMenuTest, NamesAreShortenedOnlyWhenPresentAtCreation) {
  struct Case {
    std::string name, shown;
  };
  // Thirteen characters is the longest name kept whole. From fourteen on, the first twelve stay
  // and three dots follow, so "Fourteen chars" becomes "Fourteen cha...".
  const Case cases[] = {
      {"Bob", "Bob"},
      {"Thirteen char", "Thirteen char"},
      {"Fourteen chars", "Fourteen cha..."},
      {"Żółć-gęślą-jaźń", "Żółć-gęślą-j..."},  // counted in characters, not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(FriendsMenu::shortened(c.name), c.shown) << c.name;

  App::Scope scope(app);
  ASSERT_NE(menu, nullptr);
  menu->addBackendFriends({"A", "B"}, {"A rather long name", ""}, {});
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"A rather lon..."}));  // B waits for its name
  // A name that arrives later is written in full, so this row keeps all its characters. The next
  // call names an index past the two rows and must change nothing.
  menu->updateName(1, "Another rather long name", "B");
  menu->updateName(7, "No such row", "X");
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"A rather lon...", "Another rather long name"}));
}

TEST_F(FriendsMenuTest, TheFilterShowsNamedRowsContainingItsTextInAnyCase) {
  App::Scope scope(app);
  menu->addBackendFriends({"1", "2", "3", "4"}, {"", "", "", ""}, {});
  menu->updateName(0, "Alex", "1");
  menu->updateName(1, "Bob", "2");
  menu->updateName(2, "Sally", "3");  // row 3 never gets its name
  struct Case {
    std::string filter;
    std::vector<std::string> shown;
  };
  // "AL" matches the start of Alex and the middle of Sally. The empty filter comes last, to show
  // that rows hidden by "zz" return while the unnamed row stays hidden.
  const Case cases[] = {
      {"AL", {"Alex", "Sally"}},
      {"bob", {"Bob"}},
      {"zz", {}},
      {"", {"Alex", "Bob", "Sally"}},
  };
  for (const Case& c : cases) {
    menu->filterInputField->setText(c.filter);  // the field's change handler filters
    EXPECT_EQ(shownNames(), c.shown) << c.filter;
  }
}

TEST_F(FriendsMenuTest, OnlyOfflineAndOnlineChangeAFriendsPresence) {
  App::Scope scope(app);
  menu->addBackendFriends({"1", "2"}, {"Ann", "Bob"}, {});
  EXPECT_EQ(status(0), "Offline");  // nothing reported yet
  menu->updateFriendStatus(2, "1");
  EXPECT_EQ(status(0), "Online");
  // Sent while the row is Online, so a value taken for offline would show at once. Only 2 and 0
  // move the text.
  for (int other : {1, 3, 4, 5, 6}) {
    menu->updateFriendStatus(other, "1");
    EXPECT_EQ(status(0), "Online") << other;
  }
  menu->updateFriendStatus(0, "1");
  EXPECT_EQ(status(0), "Offline");
  EXPECT_EQ(status(1), "Offline");  // another id's updates do not touch it
}

TEST_F(FriendsMenuTest, RemovingAsksFirstAndAChallengeWithoutARoomIsNotSent) {
  App::Scope scope(app);
  menu->addBackendFriends({"1", "2"}, {"Ann", "Bob"}, {});
  ASSERT_TRUE(menu->friendsObjects[1]->Find("DeleteFriend")->GetComponent<Button>()->Click());
  EXPECT_TRUE(app.scenes().FindByPath("RemoveFriendDialog")->activeSelf());
  EXPECT_EQ(app.scenes().FindByPath("RemoveFriendDialog/Panel/Message")->GetComponent<Text>()->text,
            "Remove Bob from your friends?");

  // With no private room id there is nothing to invite to, so the click raises the notice.
  app.instance<GameManager>().privateRoomID.clear();
  ASSERT_TRUE(menu->friendsObjects[0]->Find("InviteFriendButton")->GetComponent<Button>()->Click());
  EXPECT_TRUE(menu->notice->gameObject().activeSelf());
  EXPECT_EQ(menu->friendsObjects.size(), 2u);  // the list stays open
}

TEST(PlayerInfo, WinRateIsTheNearestWholePercentHalvesToEven) {
  struct Case {
    int wins, played;
    const char* shown;
  };
  // 3/8 is 37.5 and goes up to 38, 5/8 is 62.5 and goes down to 62: both halves land on the even
  // number. With no games played the rate is 0%, with no division by zero.
  const Case cases[] = {{3, 8, "38%"}, {5, 8, "62%"}, {1, 3, "33%"}, {2, 3, "67%"},
                        {0, 8, "0%"},  {4, 0, "0%"},  {8, 8, "100%"}};
  for (const Case& c : cases)
    EXPECT_EQ(PlayerInfoController::winRateText(c.wins, c.played), c.shown) << c.wins << "/" << c.played;
}

}  // namespace
}  // namespace td
