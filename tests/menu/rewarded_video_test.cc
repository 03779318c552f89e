// The rewarded video: the house video card counts down with its close button hidden until the end; a view
// watched to the end pays rewardForVideoAd into the player's record once, a skipped or failed one nothing,
// and a service that reports twice for one view still pays once.
#include "ads_fixture.h"
#include "core/static_strings.h"
#include "menu/ads/rewarded_video.h"
#include "online/session_manager.h"

namespace td::ads_test {
namespace {

class RewardedVideoTest : public AdsTest {
 protected:
  void SetUp() override {
    GameManager::Instance().myPlayerData = MyPlayerData({{MyPlayerData::CoinsKey, "5000"}});
    app.scenes().CreateRoot(SessionManager::kObjectName).AddComponent<SessionManager>();
  }
  int coins() { return GameManager::Instance().myPlayerData.GetCoins(); }
  bool closeShown() { return card->closeButton && card->closeButton->activeInHierarchy(); }
};

TEST_F(RewardedVideoTest, AViewWatchedToTheEndPaysOnceAndTheCloseButtonComesOnlyAtTheEnd) {
  start({Kit::Fail, Kit::Fail, Kit::Fail});
  serveHouseAd();
  for (int view = 1; view <= 2; ++view) {
    SCOPED_TRACE(view);
    ASSERT_TRUE(card->isReady(kRewardedPlacement));
    hooks().showRewardedAd();  // the menu's video button
    run(kFrame);
    EXPECT_TRUE(card->showing());
    EXPECT_EQ(card->countdown->text, "15");
    card->close();  // not yet: the button is hidden and does nothing
    run(card->seconds - 1);
    EXPECT_FALSE(closeShown());
    EXPECT_EQ(card->countdown->text, "1");
    EXPECT_EQ(coins(), 5000 + (view - 1) * StaticStrings::rewardForVideoAd);
    run(1.1);
    ASSERT_TRUE(closeShown());
    card->close();
    card->close();
    run(kFrame);
    EXPECT_FALSE(card->showing());
    EXPECT_EQ(coins(), 5000 + view * StaticStrings::rewardForVideoAd);
  }
  EXPECT_EQ(log.count("The ad was successfully shown."), 2);
}

TEST_F(RewardedVideoTest, ASkippedViewPaysNothing) {
  start({Kit::Fail, Kit::Fail, Kit::Fail});
  serveHouseAd();
  showRewardedVideo(app);
  run(3);
  app.input().pressKey(Key::Escape);
  run(2 * kFrame);
  EXPECT_FALSE(card->showing());
  EXPECT_EQ(coins(), 5000);
  EXPECT_TRUE(log.contains("The ad was skipped before reaching the end."));
}

TEST_F(RewardedVideoTest, NothingHappensWhenNoVideoIsReady) {
  start({Kit::Fail, Kit::Fail, Kit::Fail});
  run(2.5);  // the list never arrives
  showRewardedVideo(app);
  run(1);
  EXPECT_FALSE(card->showing());
  EXPECT_EQ(coins(), 5000);
  EXPECT_FALSE(log.containsPrefix("The ad"));
}

// A video-ad service that answers each show with the given results, in order.
class ReportingVideoService final : public VideoAdService {
 public:
  explicit ReportingVideoService(std::vector<ShowResult> results) : results_(std::move(results)) {}
  bool isReady(const std::string& placement) const override { return placement == kRewardedPlacement; }
  void show(const std::string&, std::function<void(ShowResult)> done) override {
    for (ShowResult r : results_) done(r);
  }

 private:
  std::vector<ShowResult> results_;
};

TEST_F(RewardedVideoTest, EachViewIsSettledByItsFirstResult) {
  struct Case {
    std::vector<ShowResult> results;
    int paid;
    const char* line;
  };
  const Case cases[] = {
      {{ShowResult::Failed}, 0, "The ad failed to be shown."},
      {{ShowResult::Skipped}, 0, "The ad was skipped before reaching the end."},
      {{ShowResult::Finished}, StaticStrings::rewardForVideoAd, "The ad was successfully shown."},
      {{ShowResult::Finished, ShowResult::Finished}, StaticStrings::rewardForVideoAd,
       "Rewarded video: a second result for one view is ignored"},
      {{ShowResult::Failed, ShowResult::Finished}, 0, "Rewarded video: a second result for one view is ignored"},
  };
  run(kFrame);  // the session manager starts
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GameManager::Instance().myPlayerData = MyPlayerData({{MyPlayerData::CoinsKey, "5000"}});
    log.clear();
    app.provide<VideoAdService>(std::make_shared<ReportingVideoService>(c.results));
    showRewardedVideo(app);
    EXPECT_EQ(coins(), 5000 + c.paid);
    EXPECT_TRUE(log.contains(c.line));
  }
}

}  // namespace
}  // namespace td::ads_test
