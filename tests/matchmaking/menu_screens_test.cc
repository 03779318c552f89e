// The menu scene's screens without a session: the configuration screen's stakes and mode, the table kinds
// of the main menu, the join-by-code dialog's button, the matchmaking screen's places and the coins check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "board/rule_variant.h"
#include "core/game_manager.h"
#include "core/static_strings.h"
#include "menu/init_menu_script.h"
#include "online/control_avatars.h"
#include "online/game_configuration_controller.h"
#include "platform/engine/app.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/spinner.h"
#include "platform/engine/widgets.h"
#include "scenes/menu_scene.h"

namespace td {
namespace {

class MenuScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    registerMenuScene();
    app_ = std::make_unique<App>(App::Options{.seed = 7, .name = "menu"});
    scope_ = std::make_unique<App::Scope>(*app_);
    gm().myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "60000"}});
    app_->scenes().LoadScene(kMenuSceneName);
    app_->tick(1.0 / 60);
    app_->tick(1.0 / 60);
  }
  void TearDown() override {
    app_->scenes().destroyEverything();
    scope_.reset();
    app_.reset();
  }

  GameManager& gm() { return app_->instance<GameManager>(); }
  SceneObject* at(const std::string& path) { return app_->scenes().FindByPath(path); }
  template <class T>
  T& get(const std::string& path) {
    SceneObject* o = at(path);
    EXPECT_NE(o, nullptr) << path;
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  bool tap(const std::string& path) { return get<Button>(path).Click(); }
  bool shown(const std::string& path) {
    SceneObject* o = at(path);
    return o && o->activeInHierarchy();
  }
  const std::string& bidText() { return get<Text>("GameConfiguration/Panel/BidText").text; }
  bool usable(const std::string& path) { return get<Button>(path).interactable; }

  std::unique_ptr<App> app_;
  std::unique_ptr<App::Scope> scope_;
};

TEST_F(MenuScreens, StakesStepThroughTheTableWithMinusAndPlus) {
  ASSERT_TRUE(tap("MenuCanvas/FourPlayersButton"));
  ASSERT_TRUE(shown("GameConfiguration"));
  const std::string minus = "GameConfiguration/Panel/MinusButton", plus = "GameConfiguration/Panel/PlusButton";
  struct Step {
    int index;
    const char* label;
    int stake;
  };
  const Step table[] = {{0, "500", 500},        {1, "2000", 2000},      {2, "10k", 10000},     {3, "50k", 50000},
                        {4, "250k", 250000},    {5, "1M", 1000000},     {6, "2M", 2000000},    {7, "5M", 5000000}};
  for (const Step& s : table) {
    EXPECT_EQ(bidText(), s.label) << s.index;
    EXPECT_EQ(gm().payoutCoins, s.stake) << s.index;
    EXPECT_EQ(usable(minus), s.index != 0) << s.index;
    EXPECT_EQ(usable(plus), s.index != 7) << s.index;
    if (s.index < 7) {
      EXPECT_TRUE(tap(plus));
    }
  }
  // At the last stake the plus button does nothing more.
  EXPECT_FALSE(tap(plus));
  get<GameConfigurationController>("GameConfiguration").IncreaseBid();
  EXPECT_EQ(bidText(), "5M");
  EXPECT_EQ(gm().payoutCoins, 5000000);
  // And back down to the first, where minus stops.
  for (int i = 7; i > 0; --i) EXPECT_TRUE(tap(minus));
  EXPECT_EQ(bidText(), "500");
  EXPECT_FALSE(tap(minus));
  get<GameConfigurationController>("GameConfiguration").DecreaseBid();
  EXPECT_EQ(gm().payoutCoins, 500);
}

TEST_F(MenuScreens, OpeningAlwaysStartsAtTheSmallestStakeAndClassic) {
  ASSERT_TRUE(tap("MenuCanvas/TwoPlayersButton"));
  EXPECT_EQ(get<Text>("GameConfiguration/Panel/TitleText").text, "Two Players");
  EXPECT_EQ(gm().type, MyGameType::TwoPlayer);
  EXPECT_FALSE(shown("GameConfiguration/Panel/PrivateRoomJoin"));
  get<Toggle>("GameConfiguration/Panel/ModeToggles/Master").Click();
  EXPECT_EQ(gm().mode, MyGameMode::Master);
  // The mode toggles are one choice.
  EXPECT_FALSE(get<Toggle>("GameConfiguration/Panel/ModeToggles/Classic").isOn());
  get<Toggle>("GameConfiguration/Panel/ModeToggles/Master").Click();  // tapping the chosen one keeps it
  EXPECT_TRUE(get<Toggle>("GameConfiguration/Panel/ModeToggles/Master").isOn());
  EXPECT_EQ(gm().mode, MyGameMode::Master);
  tap("GameConfiguration/Panel/PlusButton");
  tap("GameConfiguration/Panel/PlusButton");
  EXPECT_EQ(gm().payoutCoins, 10000);
  ASSERT_TRUE(tap("GameConfiguration/Panel/CloseButton"));
  EXPECT_FALSE(shown("GameConfiguration"));

  ASSERT_TRUE(tap("MenuCanvas/PrivateRoomButton"));
  EXPECT_EQ(get<Text>("GameConfiguration/Panel/TitleText").text, "Private Room");
  EXPECT_TRUE(shown("GameConfiguration/Panel/PrivateRoomJoin"));
  EXPECT_EQ(bidText(), "500");
  EXPECT_EQ(gm().payoutCoins, 500);
  EXPECT_EQ(gm().mode, MyGameMode::Classic);
  EXPECT_TRUE(get<Toggle>("GameConfiguration/Panel/ModeToggles/Classic").isOn());
  EXPECT_FALSE(get<Toggle>("GameConfiguration/Panel/ModeToggles/Master").isOn());

  // An index outside the three kinds keeps the previous kind.
  get<InitMenuScript>("InitMenu").ShowGameConfiguration(3);
  EXPECT_EQ(gm().type, MyGameType::Private);
  get<InitMenuScript>("InitMenu").ShowGameConfiguration(1);
  EXPECT_EQ(get<Text>("GameConfiguration/Panel/TitleText").text, "Four Players");
}

// Both screens with mode toggles hold one per variant of the table, named and captioned by its row, left to
// right in table order, evenly spaced, centred and inside their row; tapping one chooses its variant alone.
TEST_F(MenuScreens, OneModeToggleForEveryVariant) {
  struct Screen {
    const char* what;
    const char* open;
    const char* row;
    const char* close;
  };
  const Screen screens[] = {
      {"configuration screen", "MenuCanvas/TwoPlayersButton", "GameConfiguration/Panel/ModeToggles",
       "GameConfiguration/Panel/CloseButton"},
      {"table list", "MenuCanvas/PlayOfflineButton", "TablesCanvas/ModeToggles", "TablesCanvas/BackButton"},
  };
  const int n = board::kRuleVariantCount;
  for (const Screen& s : screens) {
    ASSERT_TRUE(tap(s.open)) << s.what;
    SceneObject* row = at(s.row);
    ASSERT_NE(row, nullptr) << s.what;
    ASSERT_EQ(row->children().size(), static_cast<size_t>(n)) << s.what;
    const float halfRow = row->rect().size.x / 2;
    float sum = 0, step = 0;
    for (int i = 0; i < n; ++i) {
      const board::RuleVariantRow& variant = board::kRuleVariants[i];
      const SceneObject& t = *row->children()[i];
      const std::string path = std::string(s.row) + "/" + std::string(variant.toggleName);
      EXPECT_EQ(t.name(), variant.toggleName) << s.what;
      EXPECT_EQ(get<Text>(path + "/Text").text, variant.name) << s.what;
      const float x = t.rect().anchoredPosition.x;
      const float captionWidth = at(path + "/Text")->rect().size.x;
      EXPECT_FLOAT_EQ(t.rect().anchoredPosition.y, 0) << path;
      EXPECT_LE(std::abs(x) + captionWidth / 2, halfRow) << path << " reaches out of its row";
      if (i > 0) {
        const float d = x - row->children()[i - 1]->rect().anchoredPosition.x;
        EXPECT_GT(d, 0) << path << " is not right of the one before";
        if (i == 1) step = d;
        EXPECT_FLOAT_EQ(d, step) << path;
        EXPECT_LE(captionWidth, d) << path << "'s caption overlaps the next";
      }
      sum += x;
    }
    EXPECT_NEAR(sum, 0, 1e-3) << s.what << " toggles are not centred";
    // Last to first, so that every tap changes the mode.
    for (int i = n - 1; i >= 0; --i) {
      const board::RuleVariantRow& variant = board::kRuleVariants[i];
      get<Toggle>(std::string(s.row) + "/" + std::string(variant.toggleName)).Click();
      EXPECT_EQ(gm().mode, variant.mode) << s.what << ", " << variant.name;
      for (int j = 0; j < n; ++j)
        EXPECT_EQ(get<Toggle>(std::string(s.row) + "/" + std::string(board::kRuleVariants[j].toggleName)).isOn(), i == j)
            << s.what << ": " << board::kRuleVariants[j].name << " after " << variant.name;
    }
    ASSERT_TRUE(tap(s.close)) << s.what;
  }
}

TEST_F(MenuScreens, TooFewCoinsShowsTheDialogAndStartsNothing) {
  ASSERT_TRUE(tap("MenuCanvas/TwoPlayersButton"));
  for (int i = 0; i < 4; ++i) tap("GameConfiguration/Panel/PlusButton");  // 250k, the player holds 60000
  ASSERT_TRUE(tap("GameConfiguration/Panel/PlayButton"));
  EXPECT_TRUE(shown("NotEnoughCoinsDialog"));
  EXPECT_FALSE(shown("MatchPlayers/MatchPlayersCanvas"));
  ASSERT_TRUE(tap("NotEnoughCoinsDialog/OkButton"));
  EXPECT_FALSE(shown("NotEnoughCoinsDialog"));
}

// Every stake stays on offer; those above the player's coins are marked, with what the player holds.
TEST_F(MenuScreens, StakesAboveTheCoinsAreMarkedWithTheCoinsHeld) {
  ASSERT_TRUE(tap("MenuCanvas/TwoPlayersButton"));
  auto& bid = get<Text>("GameConfiguration/Panel/BidText");
  auto& hint = get<Text>("GameConfiguration/Panel/CoinsHint");
  const Color plain = bid.color;
  const Color refused = get<GameConfigurationController>("GameConfiguration").refusedColour;
  auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  const int stakes[] = {500, 2000, 10000, 50000, 250000, 1000000, 2000000, 5000000};
  for (int stake : stakes) {  // the player holds 60000
    SCOPED_TRACE(stake);
    ASSERT_EQ(gm().payoutCoins, stake);
    const bool covered = stake <= 60000;
    EXPECT_EQ(hint.text, covered ? "You have 60000 coins" : "Not enough coins: you have 60000");
    EXPECT_TRUE(same(bid.color, covered ? plain : refused));
    EXPECT_TRUE(same(hint.color, refused) != covered);
    tap("GameConfiguration/Panel/PlusButton");
  }
  // Exactly the coins held covers the stake; back down, the mark goes.
  gm().myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "5000000"}});
  get<GameConfigurationController>("GameConfiguration").UpdateBid(true);
  EXPECT_EQ(hint.text, "You have 5000000 coins");
  EXPECT_TRUE(same(bid.color, plain));
}

TEST_F(MenuScreens, TheConfigurationScreenExplainsTheChosenMode) {
  ASSERT_TRUE(tap("MenuCanvas/TwoPlayersButton"));
  auto& help = get<Text>("GameConfiguration/Panel/ModeHelp");
  EXPECT_EQ(help.text, board::kRuleVariants[0].help);
  for (const board::RuleVariantRow& row : board::kRuleVariants) {
    get<Toggle>("GameConfiguration/Panel/ModeToggles/" + std::string(row.toggleName)).Click();
    EXPECT_EQ(help.text, row.help) << row.name;
    EXPECT_FALSE(row.help.empty()) << row.name;
  }
  // The padlock is named in the help of exactly the variants that lock the home column.
  for (const board::RuleVariantRow& row : board::kRuleVariants)
    EXPECT_EQ(row.help.find("padlock") != std::string_view::npos, row.rules.homeLock) << row.name;
  // Closed and opened again: Classic, and its help.
  ASSERT_TRUE(tap("GameConfiguration/Panel/CloseButton"));
  ASSERT_TRUE(tap("MenuCanvas/TwoPlayersButton"));
  EXPECT_EQ(help.text, board::kRuleVariants[0].help);
}

// The matchmaking screen's buttons all answer: Invite says friends are not here yet, Start says what it
// waits for, and the back button shows that the cancel is on its way (and comes back if it did nothing).
TEST_F(MenuScreens, MatchmakingButtonsAnswer) {
  auto& screen = get<ControlAvatars>("MatchPlayers");
  gm().type = MyGameType::Private;
  gm().JoinedByID = false;
  screen.reset();
  const std::string canvas = "MatchPlayers/MatchPlayersCanvas/";
  EXPECT_EQ(get<Text>(canvas + "StartButtonPrivate/Text").text, ControlAvatars::kWaitingCaption);
  EXPECT_FALSE(tap(canvas + "StartButtonPrivate"));
  screen.setStartButtonPrivate(true);
  EXPECT_EQ(get<Text>(canvas + "StartButtonPrivate/Text").text, ControlAvatars::kStartCaption);
  screen.setStartButtonPrivate(false);

  EXPECT_FALSE(shown(canvas + "Notice"));
  ASSERT_TRUE(tap(canvas + "Opponent0/InviteButton"));
  EXPECT_TRUE(shown(canvas + "Notice"));
  EXPECT_EQ(get<Text>(canvas + "Notice").text, ControlAvatars::kInviteText);
  app_->run(ControlAvatars::kNoticeSeconds + 0.1);
  EXPECT_FALSE(shown(canvas + "Notice"));

  // A public search: the back button's place says "Leaving..." until the cancel runs.
  gm().type = MyGameType::TwoPlayer;
  screen.reset();
  ASSERT_TRUE(tap(canvas + "BackButton"));
  EXPECT_FALSE(shown(canvas + "BackButton"));
  EXPECT_TRUE(shown(canvas + "LeavingText"));
  app_->run(ControlAvatars::kCancelDelay + 0.1);
  EXPECT_FALSE(shown(canvas + "LeavingText"));
  EXPECT_FALSE(shown("MatchPlayers/MatchPlayersCanvas")) << "alone: the search was cancelled";
}

// Menu buttons are heard: every tap of one plays the click.
TEST_F(MenuScreens, MenuButtonsClick) {
  auto* platform = dynamic_cast<HeadlessPlatform*>(&app_->platform());
  ASSERT_NE(platform, nullptr);
  auto clicks = [&] { return std::count(platform->sounds.begin(), platform->sounds.end(), "click"); };
  const auto before = clicks();
  ASSERT_TRUE(tap("MenuCanvas/TwoPlayersButton"));
  ASSERT_TRUE(tap("GameConfiguration/Panel/PlusButton"));
  ASSERT_TRUE(tap("GameConfiguration/Panel/CloseButton"));
  EXPECT_EQ(clicks() - before, 3);
}

// The progress rings of the opponent places turn while they wait, by the frames' time alone.
TEST_F(MenuScreens, FindingPlayersSpinnersTurn) {
  gm().type = MyGameType::TwoPlayer;
  get<ControlAvatars>("MatchPlayers").reset();
  SceneObject* ring = at("MatchPlayers/MatchPlayersCanvas/Opponent0/ProgressBar");
  ASSERT_TRUE(ring && ring->activeInHierarchy());
  const float before = ring->rect().rotation;
  app_->run(0.5);
  const float after = ring->rect().rotation;
  EXPECT_NEAR(std::fabs(after - before), 0.5f * Spinner{}.degreesPerSecond, 6.0f);
}

TEST_F(MenuScreens, CodeDialogJoinUsableOnlyWithEightDigits) {
  ASSERT_TRUE(tap("MenuCanvas/JoinByCodeButton"));
  ASSERT_TRUE(shown("EnterPrivateCodeDialog"));
  auto& field = get<InputField>("EnterPrivateCodeDialog/Panel/CodeField");
  const std::string join = "EnterPrivateCodeDialog/Panel/JoinButton";
  EXPECT_FALSE(usable(join));
  std::string typed;
  for (char c : std::string("1234567")) {
    typed += c;
    field.setText(typed);
    EXPECT_FALSE(usable(join)) << typed;
    EXPECT_TRUE(shown("EnterPrivateCodeDialog/Panel/ConfirmationText")) << typed;
  }
  field.setText("12345678");
  EXPECT_TRUE(usable(join));
  EXPECT_FALSE(shown("EnterPrivateCodeDialog/Panel/ConfirmationText"));
  // A code no room has: the failure dialog, no join.
  ASSERT_TRUE(tap(join));
  EXPECT_TRUE(shown("EnterPrivateCodeDialog/NoRoomDialog"));
  EXPECT_FALSE(shown("MatchPlayers/MatchPlayersCanvas"));
  // Reopening clears the entry.
  ASSERT_TRUE(tap("EnterPrivateCodeDialog/Panel/CloseButton"));
  ASSERT_TRUE(tap("MenuCanvas/JoinByCodeButton"));
  EXPECT_EQ(field.text(), "");
  EXPECT_FALSE(usable(join));
  EXPECT_FALSE(shown("EnterPrivateCodeDialog/NoRoomDialog"));
}

TEST_F(MenuScreens, MatchmakingScreenPlacesPerTable) {
  auto& screen = get<ControlAvatars>("MatchPlayers");
  EXPECT_EQ(gm().controlAvatars.get(), &screen);
  const std::string places = "MatchPlayers/MatchPlayersCanvas/Opponent";
  struct Case {
    MyGameType type;
    bool joinedById;
    int required;
    int progressShown;
    int invitesShown;
    bool code;
  };
  const Case cases[] = {
      {MyGameType::TwoPlayer, false, 2, 1, 0, false},
      {MyGameType::FourPlayer, false, 4, 3, 0, false},
      {MyGameType::Private, false, 4, 3, 3, true},  // created here
      {MyGameType::Private, true, 4, 3, 0, false},  // entered by code
      {MyGameType::TwoPlayer, false, 2, 1, 0, false},
  };
  for (const Case& c : cases) {
    gm().type = c.type;
    gm().JoinedByID = c.joinedById;
    screen.reset();
    EXPECT_EQ(gm().requiredPlayers, c.required);
    int progress = 0, invites = 0;
    for (int i = 0; i < 3; ++i) {
      progress += shown(places + std::to_string(i) + "/ProgressBar");
      invites += shown(places + std::to_string(i) + "/InviteButton");
      EXPECT_FALSE(shown(places + std::to_string(i) + "/Avatar"));
    }
    EXPECT_EQ(progress, c.progressShown) << static_cast<int>(c.type);
    EXPECT_EQ(invites, c.invitesShown) << static_cast<int>(c.type);
    EXPECT_EQ(shown("MatchPlayers/MatchPlayersCanvas/RoomID"), c.code);
    if (c.code) {
      EXPECT_EQ(get<Text>("MatchPlayers/MatchPlayersCanvas/RoomID/RoomIDText").text, "Fetching...");
    }
    EXPECT_FALSE(usable("MatchPlayers/MatchPlayersCanvas/StartButtonPrivate"));
    EXPECT_EQ(shown("MatchPlayers/MatchPlayersCanvas/StartButtonPrivate"), c.type == MyGameType::Private);
  }
}

TEST_F(MenuScreens, SharedCodeText) {
  auto& screen = get<ControlAvatars>("MatchPlayers");
  gm().type = MyGameType::Private;
  gm().JoinedByID = false;
  screen.reset();
  screen.updateRoomID("04172300");
  EXPECT_EQ(gm().privateRoomID, "04172300");
  EXPECT_EQ(get<Text>("MatchPlayers/MatchPlayersCanvas/RoomID/RoomIDText").text, "04172300");
  ASSERT_TRUE(tap("MatchPlayers/MatchPlayersCanvas/RoomID/ShareButton"));
  auto* platform = dynamic_cast<HeadlessPlatform*>(&app_->platform());
  ASSERT_NE(platform, nullptr);
  ASSERT_EQ(platform->shared.size(), 1u);
  EXPECT_EQ(platform->shared[0],
            "Join me in Tumbledash. My PRIVATE ROOM CODE is: 04172300\n\nTo join: open Tumbledash, tap Join by Code "
            "in the main menu and enter the code.");
  // What the text tells to tap exists on the main menu.
  EXPECT_EQ(get<Text>("MenuCanvas/JoinByCodeButton/Text").text, "Join by Code");
}

// The count of players follows what the screen shows: a player is counted once when shown and uncounted
// when it leaves, and one who never showed is never uncounted.
TEST_F(MenuScreens, PlayerCountFollowsTheShownPlaces) {
  auto& screen = get<ControlAvatars>("MatchPlayers");
  gm().type = MyGameType::Private;
  gm().JoinedByID = false;
  screen.reset();
  gm().currentPlayersCount = 1;
  gm().opponentsIDs = {"A", "B", ""};
  screen.PlayerJoined(0, "A");
  screen.PlayerJoined(0, "A");  // the same arrival twice
  EXPECT_EQ(gm().currentPlayersCount, 2);
  EXPECT_TRUE(shown("MatchPlayers/MatchPlayersCanvas/Opponent0/Avatar"));
  EXPECT_FALSE(shown("MatchPlayers/MatchPlayersCanvas/Opponent0/InviteButton"));
  screen.PlayerJoined(2, "C");  // not in that slot: shown nowhere, not counted
  EXPECT_EQ(gm().currentPlayersCount, 2);
  EXPECT_FALSE(shown("MatchPlayers/MatchPlayersCanvas/Opponent2/Avatar"));
  screen.PlayerDisconnected(1);  // B held a slot but was never shown
  EXPECT_EQ(gm().currentPlayersCount, 2);
  EXPECT_EQ(gm().opponentsIDs[1], "");
  screen.PlayerDisconnected(0);
  EXPECT_EQ(gm().currentPlayersCount, 1);
  EXPECT_EQ(gm().opponentsIDs[0], "");
  EXPECT_FALSE(shown("MatchPlayers/MatchPlayersCanvas/Opponent0/Avatar"));
  // A private room created here gets the seat's invite button back.
  EXPECT_TRUE(shown("MatchPlayers/MatchPlayersCanvas/Opponent0/InviteButton"));
}

TEST_F(MenuScreens, MenuStartSequence) {
  // The cookies notice once per installation.
  EXPECT_TRUE(shown("CookiesDialog"));
  EXPECT_EQ(app_->prefs().GetInt("CookiesDialog", 0), 1);
  // The coins label follows the record within 0.2 s, in the grouped form.
  for (int i = 0; i < 13; ++i) app_->tick(1.0 / 60);
  EXPECT_EQ(get<Text>("MenuCanvas/CoinsTab/CoinsText").text, "60 000");
  EXPECT_EQ(gm().dialog.get(), at("NotEnoughCoinsDialog"));
  EXPECT_EQ(gm().matchPlayerObject.get(), at("MatchPlayers"));
  EXPECT_EQ(gm().initMenuScript.get(), &get<InitMenuScript>("InitMenu"));
  EXPECT_EQ(app_->platform().masterVolume(), 1.0f);
  gm().myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "1234"}});
  for (int i = 0; i < 13; ++i) app_->tick(1.0 / 60);
  EXPECT_EQ(get<Text>("MenuCanvas/CoinsTab/CoinsText").text, "1 234");
  // The next entry into the menu shows no notice, and a muted device stays muted.
  app_->prefs().SetInt(StaticStrings::SoundsKey, 1);
  app_->scenes().LoadScene(kMenuSceneName);
  app_->tick(1.0 / 60);
  app_->tick(1.0 / 60);
  EXPECT_FALSE(shown("CookiesDialog"));
  EXPECT_EQ(app_->platform().masterVolume(), 0.0f);
}

// The coins label keeps following the record while the menu is hidden (the table list over it) and after.
TEST_F(MenuScreens, TheCoinsLabelFollowsTheRecordAfterTheMenuWasHidden) {
  const std::string label = "MenuCanvas/CoinsTab/CoinsText";
  for (int i = 0; i < 13; ++i) app_->tick(1.0 / 60);
  ASSERT_EQ(get<Text>(label).text, "60 000");
  ASSERT_TRUE(tap("MenuCanvas/PlayOfflineButton"));
  ASSERT_FALSE(shown("MenuCanvas"));
  gm().myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "5000"}});
  for (int i = 0; i < 13; ++i) app_->tick(1.0 / 60);
  ASSERT_TRUE(tap("TablesCanvas/BackButton"));
  ASSERT_TRUE(shown("MenuCanvas"));
  app_->tick(1.0 / 60);
  EXPECT_EQ(get<Text>(label).text, "5 000") << "updated while hidden";
  gm().myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "1234"}});
  for (int i = 0; i < 13; ++i) app_->tick(1.0 / 60);
  EXPECT_EQ(get<Text>(label).text, "1 234") << "and after";
}

// The table list marks the tables whose stake the player cannot pay, each time it is shown.
TEST_F(MenuScreens, TablesAboveTheCoinsAreMarked) {
  gm().myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "5000"}});
  ASSERT_TRUE(tap("MenuCanvas/PlayOfflineButton"));
  auto caption = [&](int seats, int stake) {
    return get<Text>("TablesCanvas/Table" + std::to_string(seats) + "_" + std::to_string(stake) + "/Text").color;
  };
  auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  for (int seats : {2, 4})
    for (int stake : kTableListStakes)
      EXPECT_EQ(same(caption(seats, stake), kStakeRefusedColour), stake > 5000) << seats << " " << stake;
  ASSERT_TRUE(tap("TablesCanvas/Table2_10000"));
  EXPECT_TRUE(shown("NotEnoughCoinsDialog")) << "a marked table still answers";
  ASSERT_TRUE(tap("NotEnoughCoinsDialog/OkButton"));
  ASSERT_TRUE(tap("TablesCanvas/BackButton"));
  gm().myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "60000"}});
  ASSERT_TRUE(tap("MenuCanvas/PlayOfflineButton"));
  for (int stake : kTableListStakes) EXPECT_FALSE(same(caption(2, stake), kStakeRefusedColour)) << stake;
}

TEST_F(MenuScreens, TheRatePromptShowsEveryEighthMatchUntilRated) {
  auto enterMenu = [&] {
    app_->scenes().LoadScene(kMenuSceneName);
    app_->tick(1.0 / 60);
    app_->tick(1.0 / 60);
  };
  EXPECT_FALSE(shown("RateWindow")) << "a fresh installation (GamesPlayed 1) shows no prompt";
  app_->prefs().SetInt("GamesPlayed", 8);
  enterMenu();
  EXPECT_TRUE(shown("RateWindow"));
  EXPECT_EQ(app_->prefs().GetInt("GamesPlayed", 0), 9);
  enterMenu();
  EXPECT_FALSE(shown("RateWindow"));
  // Rated: never again, even at the next multiple of eight.
  app_->prefs().SetInt("GamesPlayed", 16);
  enterMenu();
  ASSERT_TRUE(tap("RateWindow/Panel/RateButton"));
  EXPECT_EQ(app_->prefs().GetInt("GameRated", 0), 1);
  EXPECT_EQ(static_cast<HeadlessPlatform&>(app_->platform()).openedUrls.back(),
            "market://details?id=com.tumbledash.mobile");
  app_->prefs().SetInt("GamesPlayed", 24);
  enterMenu();
  EXPECT_FALSE(shown("RateWindow"));
}

TEST_F(MenuScreens, TableListOpensAndClosesWithOfflineMode) {
  ASSERT_TRUE(tap("MenuCanvas/PlayOfflineButton"));
  EXPECT_TRUE(gm().offlineMode);
  EXPECT_TRUE(gm().roomOwner);
  EXPECT_TRUE(shown("TablesCanvas"));
  EXPECT_FALSE(shown("MenuCanvas"));
  EXPECT_FALSE(shown("GameTitle"));
  get<Toggle>("TablesCanvas/ModeToggles/Quick").Click();
  EXPECT_EQ(gm().mode, MyGameMode::Quick);
  EXPECT_FALSE(get<Toggle>("TablesCanvas/ModeToggles/Classic").isOn());
  ASSERT_TRUE(tap("TablesCanvas/BackButton"));
  EXPECT_FALSE(gm().offlineMode);
  EXPECT_TRUE(shown("MenuCanvas"));
  EXPECT_TRUE(shown("GameTitle"));
  EXPECT_FALSE(shown("TablesCanvas"));
}

TEST_F(MenuScreens, TheTableNumberIsReadFromItsTextOnlyWhenItIsAWholeNumber) {
  InitMenuScript& menu = get<InitMenuScript>("InitMenu");
  gm().tableNumber = 3;
  menu.setTableNumber();  // no "TextTableNumber" object yet
  EXPECT_EQ(gm().tableNumber, 3);
  Text& text = app_->scenes().CreateRoot("TextTableNumber").AddComponent<Text>("", 30);
  struct Case {
    const char* text;
    int expected;  // the table number afterwards, from 3
  };
  const Case cases[] = {{"4", 4}, {"2", 2}, {"", 3}, {"four", 3}, {"2.5", 3}, {"4 players", 3},
                        {"99999999999", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    gm().tableNumber = 3;
    text.text = c.text;
    menu.setTableNumber();
    EXPECT_EQ(gm().tableNumber, c.expected);
  }
}

}  // namespace
}  // namespace td
