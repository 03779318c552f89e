// The interstitial waterfall: the configured order, a network that fails or never answers handing the
// request on, the house ad as the last stage, where each request starts, consent, and the frequency rules
// (the places' switches, the first menu start, the house ad's show counts and the start-up house ad).
#include "ads_fixture.h"
#include "core/gdpr_strings.h"
#include "menu/ads/ad_networks.h"

namespace td::ads_test {
namespace {

// The waterfall's entries by slot name, "-" for an empty one.
std::vector<std::string> order(const AdsController& w) {
  std::vector<std::string> out;
  for (AdNetwork* n : w.networks) out.push_back(n ? slotName(n->slot()) : "-");
  return out;
}

// The number at each position of the sequence is the place that network takes, in the set-up order
// tracked, unit, self. "3;1;2" therefore puts tracked third, unit first and self second, and 0
// takes a network out: "2;1;0" leaves unit, then tracked.
TEST_F(AdsTest, OrdersPutTheNetworksInPlaceAndBelowOneSwitchOff) {
  start({Kit::Fill, Kit::Fill, Kit::Fill});
  struct Case {
    const char* sequence;
    std::vector<std::string> networks;
    // Switched-off entries gather at the back, so the networks in use are the first `active`
    // places.
    int active;
  };
  const Case cases[] = {
      {"1;2;3", {"tracked", "unit", "self"}, 3},
      {"3;1;2", {"unit", "self", "tracked"}, 3},
      {"2;1;0", {"unit", "tracked", "-"}, 2},
      {"0;1;2", {"unit", "self", "-"}, 2},
      {"0;0;1", {"self", "-", "-"}, 1},
      // Refused as a whole: the waterfall stays as set up.
      {"1;2", {"tracked", "unit", "self"}, 3},
      {"1;x;3", {"tracked", "unit", "self"}, 3},
      {"1;2;7", {"tracked", "unit", "self"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    // Each case starts from the set-up order again. A refused sequence changes nothing, so without
    // this "1;2" would still show the "self", "-", "-" left by the case before it.
    waterfall->networks = {waterfall->networksInit[0].get(), waterfall->networksInit[1].get(),
                           waterfall->networksInit[2].get()};
    waterfall->activeNetworks = 3;
    waterfall->parseStringAndSortNetworks(c.sequence);
    EXPECT_EQ(order(*waterfall), c.networks);
    EXPECT_EQ(waterfall->activeNetworks, c.active);
  }
  EXPECT_TRUE(log.contains("Parsing mediation networks"));
}

TEST_F(AdsTest, ANetworkThatFailsOrNeverAnswersHandsTheRequestOnAndTheHouseAdComesLast) {
  struct Case {
    std::array<Kit, 3> kits;
    bool houseAd;         // a house ad is ready
    std::string shown;    // the network that showed, "house" or "none"
  };
  // Kits are listed by slot: tracked, unit, self. In the third case tracked never reports a load
  // and unit reports a failure, so the request travels through both before self shows.
  const Case cases[] = {
      {{Kit::Fill, Kit::Fill, Kit::Fill}, true, "tracked"},
      {{Kit::Fail, Kit::Fill, Kit::Fill}, true, "unit"},
      {{Kit::Silent, Kit::Fail, Kit::Fill}, true, "self"},
      {{Kit::Fail, Kit::Fail, Kit::Silent}, true, "house"},  // the self-loading one times out
      {{Kit::Fail, Kit::Fail, Kit::Fail}, true, "house"},
      {{Kit::Fill, Kit::Fail, Kit::Fail}, false, "tracked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown + " (case " + std::to_string(&c - cases) + ")");
    // Clears the kit record and the log as well as the scene; otherwise a show or a log line from
    // an earlier case could satisfy the checks below.
    restart();
    start(c.kits);
    // The show count 99 is far beyond the single request made here, so the house ad can come up
    // only as the last stage and not by its count. The other branch passes the front's two-second
    // wait but leaves the list unanswered, so no house ad is ready.
    if (c.houseAd) serveHouseAd("com.example.other;99");
    else run(2.2);
    ask(AdLocation::GameFinishWindow);
    // Long enough for a silent self-loading kit to time out; that kit calls nothing back, so only
    // the timeout moves the request on.
    run(waterfall->selfLoadingTimeoutSeconds + 1);
    // Only ":show" events count here. A kit that was asked but failed or stayed silent records
    // ":asked" and does not appear.
    const std::vector<std::string> shown = kits.shown();
    if (c.shown == "house") {
      EXPECT_TRUE(shown.empty());
      EXPECT_TRUE(houseAdUp());
      EXPECT_TRUE(log.contains("House ad at location 5: no network had an ad"));
    } else {
      EXPECT_EQ(shown, std::vector<std::string>{c.shown});
      EXPECT_FALSE(houseAdUp());
    }
  }
}

TEST_F(AdsTest, NoAdAnywhereWhenNoNetworkHasOneAndNoHouseAdIsReady) {
  start({Kit::Fail, Kit::Fail, Kit::Fail});
  // Passes the wait for the house ad's list, which the test never answers.
  run(3);
  // Failing kits never report a load, so the test sets this flag by hand.
  front->networkAdLoaded = true;  // an ad was ready once
  ask(AdLocation::StoreWindow);
  run(1);
  EXPECT_TRUE(kits.shown().empty());
  EXPECT_FALSE(houseAdUp());
  EXPECT_TRUE(log.contains("No ad at location 6: no network had one and no house ad is ready"));
}

TEST_F(AdsTest, SequenceGoesOnWhereTheLastRequestLeftOffAndFallbackStartsAgain) {
  for (DisplayType type : {DisplayType::SEQUENCE, DisplayType::FALLBACK}) {
    SCOPED_TRACE(static_cast<int>(type));
    restart();
    start({Kit::Fill, Kit::Fill, Kit::Fill}, [type](AdsController& w, AdController&) { w.displayType = type; });
    ask(AdLocation::StoreWindow);
    run(0.5);
    ask(AdLocation::StoreWindow);
    run(0.5);
    // A kit drops its loaded state when it shows, so the second "tracked" under FALLBACK also
    // proves that the network was loaded again between the two requests.
    const std::vector<std::string> expected =
        type == DisplayType::SEQUENCE ? std::vector<std::string>{"tracked", "unit"}
                                      : std::vector<std::string>{"tracked", "tracked"};
    EXPECT_EQ(kits.shown(), expected);
  }
}

TEST_F(AdsTest, OnlyAnAcceptedConsentAsksForPersonalisedAds) {
  struct Case {
    std::optional<int> answer;  // the consent dialog's stored answer; none: never answered
    bool personalised;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.answer ? std::to_string(*c.answer) : "never answered");
    restart();
    // restart() keeps the stored preferences, so the previous case's answer has to be removed for
    // "never answered" to be true.
    app.prefs().DeleteAll();
    if (c.answer) app.prefs().SetInt(GDPR_Strings::playerPrefsKey, *c.answer);
    kits = {};
    start({Kit::Fill, Kit::Fill, Kit::Fill});
    ask(AdLocation::StoreWindow);
    run(0.5);
    // Without a recorded request the loop below would check nothing and pass.
    ASSERT_FALSE(kits.personalised.empty());
    // Loads are recorded as well as shows, so the consent has to be right on both.
    for (bool p : kits.personalised) EXPECT_EQ(p, c.personalised);
  }
}

TEST_F(AdsTest, APlaceWhoseSwitchIsOffAsksNothing) {
  // The fixture switches every place on before it calls this function, so the switch stays off.
  start({Kit::Fill, Kit::Fill, Kit::Fill}, [](AdsController& w, AdController&) { w.ShowAdOnStoreWindow = false; });
  // Counts all events and not just shows, so that even a load caused by the request would be
  // noticed.
  const size_t before = kits.events.size();
  ask(AdLocation::StoreWindow);
  run(0.5);
  EXPECT_EQ(kits.events.size(), before);
  // Another place still gets its ad: the switch holds back one place, not the whole waterfall.
  ask(AdLocation::LeaderboardsWindow);
  run(0.5);
  EXPECT_EQ(kits.shown(), std::vector<std::string>{"tracked"});
}

TEST_F(AdsTest, TheFirstMenuStartIsSkippedOnlyWhenTheSettingSaysSo) {
  for (bool afterStart : {false, true}) {
    SCOPED_TRACE(afterStart);
    restart();
    start({Kit::Fill, Kit::Fill, Kit::Fill},
          [afterStart](AdsController& w, AdController&) { w.loadAdInMenuAfterStart = afterStart; });
    ask(AdLocation::GameStart);
    run(0.5);
    EXPECT_EQ(kits.shown().size(), afterStart ? 1u : 0u);
    EXPECT_EQ(log.contains("Skip AD on game start"), !afterStart);
    // The skip applies once. With the setting off the shows go 0, then 1; with it on they go 1,
    // then 2.
    ask(AdLocation::GameStart);
    run(0.5);
    EXPECT_EQ(kits.shown().size(), afterStart ? 2u : 1u);
    EXPECT_TRUE(log.contains("Load AD Game start"));
  }
}

TEST_F(AdsTest, BeforeAnyAdIsReadyNoPlaceShowsAnything) {
  start({Kit::Silent, Kit::Silent, Kit::Silent}, [](AdsController&, AdController& f) { f.myGame = false; });
  run(2.1);  // the list is asked for; nothing has arrived
  for (int i = 0; i < 4; ++i) ask(AdLocation::StoreWindow);
  run(1);
  EXPECT_FALSE(houseAdUp());
  // Requests made before an ad is ready must not use up the show counts: the four above leave the
  // counter at zero.
  EXPECT_EQ(front->showAttempts, 0);
  EXPECT_TRUE(kits.shown().empty());
}

TEST_F(AdsTest, TheShowCountsShowTheHouseAdAtTheirRequestsUnlessItIsTheGamesOwn) {
  for (bool myGame : {false, true}) {
    SCOPED_TRACE(myGame);
    restart();
    start({Kit::Fill, Kit::Fill, Kit::Fill}, [myGame](AdsController&, AdController& f) { f.myGame = myGame; });
    // "3-7" names the requests at which the house ad is due, here the third and the seventh of
    // eight.
    serveHouseAd("com.example.other;3-7");
    EXPECT_EQ(front->storeAppID, "com.example.other");
    EXPECT_EQ(front->adsShowed, (std::vector<int>{3, 7}));
    std::vector<int> houseAt;
    for (int request = 1; request <= 8; ++request) {
      const size_t networkShows = kits.shown().size();
      ask(AdLocation::StoreWindow);
      run(0.5);
      if (houseAdUp()) {
        houseAt.push_back(request);
        // The house ad takes the network's turn; the same request must not show both.
        EXPECT_EQ(kits.shown().size(), networkShows);
        // An ad left open would still be up at the next request and be recorded there too, giving
        // 4 after 3.
        closeHouseAd();
      }
    }
    const std::vector<int> expected = myGame ? std::vector<int>{} : std::vector<int>{3, 7};
    EXPECT_EQ(houseAt, expected);
  }
}

// The stored try count goes 1, 1, 2: the first start has no data and counts, the second shows the
// ad and does not, and the third counts because the ad has already been shown.
TEST_F(AdsTest, TheStartUpHouseAdShowsOnceAndEveryOtherMenuStartCountsATry) {
  start({Kit::Fail, Kit::Fail, Kit::Fail});
  menuStart();  // no data yet
  run(0.1);
  EXPECT_EQ(app.prefs().GetInt(AdController::kHouseTryLoadKey, 0), 1);
  serveHouseAd("com.example.other;1-4");
  menuStart();
  run(0.1);
  EXPECT_TRUE(houseAdUp());
  EXPECT_TRUE(front->hShowed);
  EXPECT_EQ(app.prefs().GetInt(AdController::kHouseTryLoadKey, 0), 1);
  closeHouseAd();
  EXPECT_FALSE(houseAdUp());
  menuStart();
  run(0.1);
  EXPECT_FALSE(houseAdUp());
  EXPECT_EQ(app.prefs().GetInt(AdController::kHouseTryLoadKey, 0), 2);
}

TEST_F(AdsTest, TheHouseAdsButtonsWaitTwoSecondsAndTheStorePageIsTheAdvertisedApps) {
  start({Kit::Fail, Kit::Fail, Kit::Fail});
  serveHouseAd("com.example.other;99");
  // An unusual volume, so that restoring the old value can be told from setting full volume when
  // the ad closes.
  app.platform().setMasterVolume(0.8f);
  ask(AdLocation::StoreWindow);
  run(0.5);
  ASSERT_TRUE(houseAdUp());
  EXPECT_EQ(app.platform().masterVolume(), 0.0f);
  front->openAppStore();  // too early: nothing
  front->closeAd();
  EXPECT_TRUE(houseAdUp());
  // With the half second above, 2.5 seconds have passed since the request, so the buttons now
  // answer.
  run(2);
  front->openAppStore();
  // Exactly one address: the early press opened nothing and was not kept for later.
  EXPECT_EQ(downloads->openedUrls, std::vector<std::string>{"market://details?id=com.example.other"});
  front->closeAd();
  EXPECT_FALSE(houseAdUp());
  EXPECT_FLOAT_EQ(app.platform().masterVolume(), 0.8f);
}

TEST_F(AdsTest, TheBackKeyClosesTheHouseAdAtOnce) {
  start({Kit::Fail, Kit::Fail, Kit::Fail});
  serveHouseAd("com.example.other;99");
  ask(AdLocation::StoreWindow);
  run(0.5);
  ASSERT_TRUE(houseAdUp());
  // Pressed about half a second after the request, while the close button would still be ignored,
  // so the key does not share the two-second wait.
  app.input().pressKey(Key::Escape);
  run(2 * kFrame);
  EXPECT_FALSE(houseAdUp());
}

}  // namespace
}  // namespace td::ads_test
