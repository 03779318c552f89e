// The profile editor as the menu builds it: what it shows when it opens (the record's name and avatar, the
// provider's picture first once there is one, the invitation reward) and what Save writes and shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/static_game_variables_controller.h"
#include "core/static_strings.h"
#include "menu/edit_profile_controller.h"
#include "menu/menu_fixture.h"
#include "scenes/profile_window.h"
#include "scenes/ui_builders.h"

namespace td::menu_test {
namespace {

// Builds the menu canvas and profile window for one record, then works them through scene paths as
// a player would and reads the result from the menu, the GameManager and the backend. The
// constructor puts the record, the provider's picture and the avatars in place before the window
// is built. open() comes before any reading of the grid or the name field, and a click on
// SaveButton needs some frames afterwards for its write to be answered.
struct Editor {
  explicit Editor(const Changes& record, Picture social = nullptr) : device(record) {
    App::Scope scope(device.app);
    GameManager& gm = GameManager::Instance();
    // The device loads only myPlayerData, so the name GameManager keeps beside it is set here,
    // empty if the record has none.
    gm.nameMy = record.count("PlayerName") ? record.at("PlayerName") : "";
    gm.socialAvatar = social;
    SceneManager& scenes = device.app.scenes();
    auto& container = scenes.CreateRoot(StaticGameVariablesController::kObjectName);
    auto& statics = container.AddComponent<StaticGameVariablesController>();
    // Three avatars make 0 to 2 the valid indexes; the names let a test tell which picture is
    // shown.
    for (int i = 0; i < 3; ++i) statics.avatars.push_back(namedPicture("avatar_" + std::to_string(i)));
    SceneObject& canvas = scenes.CreateRoot("MenuCanvas");
    canvas.AddChild("PlayerName").AddComponent<Text>();
    // Only an Image is added, yet open() clicks a Button here: buildProfileWindow supplies it, so
    // this object must exist first.
    canvas.AddChild("PlayerAvatar").AddComponent<Image>();
    window = &buildProfileWindow(device.app, canvas);
    device.tick();
  }
  SceneObject* find(const std::string& path) { return device.app.scenes().FindByPath(path); }
  bool click(const std::string& path) {
    App::Scope scope(device.app);
    SceneObject* o = find(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->GetComponent<Button>()->Click();
  }
  void open() {
    App::Scope scope(device.app);
    EXPECT_TRUE(click("MenuCanvas/PlayerAvatar"));
    device.tick();
  }
  // The grid's buttons in order, with a "*" after the one whose border is green.
  std::string grid() {
    std::string out;
    for (const auto& cell : find("EditProfile/Panel/Grid")->children()) {
      if (!out.empty()) out += ' ';
      out += cell->name();
      if (cell->Find("Border")->GetComponent<Image>()->color == EditProfileController::kChosen) out += '*';
    }
    return out;
  }
  std::string field() { return find("EditProfile/Panel/NameField")->GetComponent<InputField>()->text(); }

  MenuDevice device;
  SceneObject* window = nullptr;
};

// The record's index is text because it may be fb, the provider's picture, as well as a number.
// That picture goes in front without renumbering the rest: with index 0 the star is on Avatar0,
// the second cell. For 9, or fb without a picture, no cell is marked.
TEST(ProfileEditor, OpensOnTheRecordsNameAndAvatar) {
  const Picture social = namedPicture("https://id.example/ann.png");
  struct Case {
    const char* avatarIndex;
    Picture social;
    const char* grid;
  } cases[] = {
      {"2", nullptr, "Avatar0 Avatar1 Avatar2*"},
      {"0", social, "AvatarSocial Avatar0* Avatar1 Avatar2"},
      {"fb", social, "AvatarSocial* Avatar0 Avatar1 Avatar2"},
      {"fb", nullptr, "Avatar0 Avatar1 Avatar2"},  // no picture of the provider on this device
      {"9", nullptr, "Avatar0 Avatar1 Avatar2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.avatarIndex) + (c.social ? " with the provider's picture" : ""));
    Editor e({{"PlayerName", "Ann"}, {"AvatarIndex", c.avatarIndex}, {"Coins", "10"}}, c.social);
    EXPECT_FALSE(e.window->activeSelf());
    e.open();
    ASSERT_TRUE(e.window->activeInHierarchy());
    EXPECT_EQ(e.grid(), c.grid);
    EXPECT_EQ(e.field(), "Ann");
    EXPECT_EQ(e.find("EditProfile/Panel/InviteReward")->GetComponent<Text>()->text,
              "Earn " + std::to_string(StaticStrings::rewardCoinsForFriendInvite) + " coins");
    if (c.social) {
      const Image* first = e.find("EditProfile/Panel/Grid/AvatarSocial/Picture")->GetComponent<Image>();
      EXPECT_EQ(first->sprite, c.social);
    }
  }
}

// Save uses the tapped cell, or the one marked on opening if none was tapped. Where none is
// marked, as for 9, it falls back to 0, so the record again names an avatar that can be shown. An
// empty name is accepted and written as it is.
TEST(ProfileEditor, SaveWritesNameAndAvatarInOneUpdateAndShowsThem) {
  const Picture social = namedPicture("https://id.example/ann.png");
  struct Case {
    const char* what;
    const char* recordIndex;
    Picture social;
    const char* tap;  // avatar button to tap, or null
    const char* name;
    const char* savedIndex;
    const char* shown;  // picture name on the menu
  } cases[] = {
      {"a built-in avatar", "0", nullptr, "Avatar2", "Robin", "2", "avatar_2"},
      {"the provider's picture", "1", social, "AvatarSocial", "Ann P.", "fb", "https://id.example/ann.png"},
      {"an empty name", "1", nullptr, nullptr, "", "1", "avatar_1"},
      {"an index naming no avatar", "9", nullptr, nullptr, "Ann", "0", "avatar_0"},
      {"the provider's picture, missing here", "fb", nullptr, nullptr, "Ann", "0", "avatar_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e({{"PlayerName", "Ann"}, {"AvatarIndex", c.recordIndex}, {"Coins", "10"}}, c.social);
    e.open();
    if (c.tap) {
      ASSERT_TRUE(e.click(std::string("EditProfile/Panel/Grid/") + c.tap));
      const std::string grid = e.grid();
      EXPECT_NE(grid.find(std::string(c.tap) + "*"), std::string::npos) << grid;
      // Exactly one star: choosing a cell must also clear the former one.
      EXPECT_EQ(std::count(grid.begin(), grid.end(), '*'), 1) << grid;
    }
    {
      App::Scope scope(e.device.app);
      e.find("EditProfile/Panel/NameField")->GetComponent<InputField>()->setText(c.name);
    }
    ASSERT_TRUE(e.click("EditProfile/Panel/SaveButton"));
    // The write is answered between frames, so the checks below wait for it.
    e.device.tick(0.1);
    ASSERT_EQ(e.device.backend->writes.size(), 1u);
    // Both fields travel in one write, and Coins stays out of it, so saving a profile cannot
    // overwrite the balance.
    EXPECT_EQ(e.device.backend->writes[0], (Changes{{"AvatarIndex", c.savedIndex}, {"PlayerName", c.name}}));
    EXPECT_EQ(e.device.backend->stored["PlayerName"], c.name);
    EXPECT_EQ(e.find("MenuCanvas/PlayerName")->GetComponent<Text>()->text, c.name);
    const Picture shown = e.find("MenuCanvas/PlayerAvatar")->GetComponent<Image>()->sprite;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, c.shown);
    EXPECT_EQ(e.device.gm().nameMy, c.name);
    EXPECT_EQ(e.device.gm().avatarMy, shown);
    EXPECT_FALSE(e.window->activeSelf()) << "the editor closes";
  }
}

}  // namespace
}  // namespace td::menu_test
