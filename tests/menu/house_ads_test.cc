// The house ads as the game fetches them: the answer format, the addresses asked for, and every way the list
// or the picture can go wrong (missing, damaged, an identifier that would leave the ad folder, too late, the
// 8 x 8 placeholder), each leaving the house ads off with a log line while the game goes on.
#include "ads_fixture.h"
#include "contract/house_ad_answer.h"

namespace td::ads_test {
namespace {

TEST(HouseAdAnswer, ReadsTheAppAndItsShowCounts) {
  struct Case {
    const char* answer;
    const char* app;  // null: refused
    std::vector<int> counts;
  };
  const Case cases[] = {
      {"API_DATA_BEGIN|com.example.other;3-7|API_DATA_END\n", "com.example.other", {3, 7}},
      {"API_DATA_BEGIN|com.example.other;1|API_DATA_END", "com.example.other", {1}},  // no final line break
      {"API_DATA_BEGIN|com.example.other;3-7|API_DATA_END\r\n", "com.example.other", {3, 7}},
      {"com.example.other;3-7", nullptr, {}},                                     // no marks
      {"API_DATA_BEGIN|com.example.other;3-7", nullptr, {}},                      // cut short
      {"API_DATA_BEGIN|com.example.other|API_DATA_END\n", nullptr, {}},          // no schedule
      {"API_DATA_BEGIN|com.example.other;3-x|API_DATA_END\n", nullptr, {}},      // not a number
      {"API_DATA_BEGIN|com.example.other;3--7|API_DATA_END\n", nullptr, {}},
      {"API_DATA_BEGIN|../../secret;3|API_DATA_END\n", nullptr, {}},             // leaves the folder
      {"API_DATA_BEGIN|a/b;3|API_DATA_END\n", nullptr, {}},
      {"API_DATA_BEGIN|.hidden;3|API_DATA_END\n", nullptr, {}},
      {"API_DATA_BEGIN|;3|API_DATA_END\n", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string why;
    auto data = parseHouseAdAnswer(c.answer, &why);
    if (!c.app) {
      EXPECT_FALSE(data);
      EXPECT_FALSE(why.empty());
      continue;
    }
    ASSERT_TRUE(data) << why;
    EXPECT_EQ(data->storeAppID, c.app);
    EXPECT_EQ(data->adsShowed, c.counts);
  }
}

TEST_F(AdsTest, TheListAndThePictureAreAskedForAtTheServersAddresses) {
  start({Kit::Fail, Kit::Fail, Kit::Fail});
  run(1.8);  // 1.9 s after Init with start()'s 0.1 s
  EXPECT_TRUE(downloads->downloads.empty()) << "the list is asked for two seconds after Init";
  hooks().initAds();  // a second set-up in the same run fetches nothing again
  serveHouseAd("com.example.other;3-7");
  EXPECT_EQ(downloads->downloads,
            (std::vector<std::string>{kHouseBase + "/default.php?os=android&calling_app=android",
                                      kHouseBase + "Android_PNG/Portrait/com.example.other.png"}));
  EXPECT_TRUE(front->houseAdReady());
  EXPECT_TRUE(log.contains("House ads: com.example.other ready, shown at requests 3-7"));
}

TEST_F(AdsTest, ABadListOrPictureLeavesTheHouseAdsOffAndSaysWhy) {
  enum class Step { List, Picture };
  struct Case {
    const char* name;
    std::optional<std::string> list;  // the list's body (nullopt: the download failed)
    Step lateAt = Step::List;         // where the case stops answering in time (with `late`)
    bool late = false;
    Picture picture = pixels(40, 60);
    const char* why;                  // the end of "House ads off for this run: ..."
  };
  const Case cases[] = {
      {"list missing", std::nullopt, Step::List, false, nullptr, "the list could not be fetched"},
      {"no data", std::string("<html>not found</html>"), Step::List, false, nullptr,
       "the answer holds no house-ad data"},
      {"damaged", houseAdAnswer("com.example.other;three"), Step::List, false, nullptr,
       "the list is damaged: a show count is not a whole number"},
      {"escaping id", houseAdAnswer("../../etc/passwd;1"), Step::List, false, nullptr,
       "the list is damaged: the app identifier is not a package name"},
      {"list late", houseAdAnswer("com.example.other;1"), Step::List, true, nullptr,
       "the list did not arrive within 10 s"},
      {"picture missing", houseAdAnswer("com.example.other;1"), Step::Picture, false, nullptr,
       "the picture of com.example.other could not be fetched or read"},
      {"placeholder", houseAdAnswer("com.example.other;1"), Step::Picture, false, pixels(8, 8),
       "the picture of com.example.other is 8 x 8"},
      {"picture late", houseAdAnswer("com.example.other;1"), Step::Picture, true, pixels(40, 60),
       "the picture did not arrive within 10 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    start({Kit::Fail, Kit::Fail, Kit::Fail});
    run(2.1);
    if (c.late && c.lateAt == Step::List) {
      run(front->fetchTimeoutSeconds + 0.5);
      EXPECT_FALSE(front->fetching()) << "the game never waits on a slow list";
      downloads->answerText(c.list);
      EXPECT_TRUE(log.containsPrefix("House ads: a list that came"));
    } else {
      ASSERT_TRUE(downloads->answerText(c.list));
      run(kFrame);
      if (c.lateAt == Step::Picture) {
        if (c.late) {
          run(front->fetchTimeoutSeconds + 0.5);
          downloads->answerPicture(c.picture);
        } else {
          ASSERT_TRUE(downloads->answerPicture(c.picture));
        }
      } else {
        EXPECT_TRUE(downloads->pictures.empty()) << "no picture is asked for after a bad list";
      }
    }
    run(kFrame);
    EXPECT_TRUE(log.contains(std::string("House ads off for this run: ") + c.why));
    EXPECT_FALSE(front->houseAdReady());
    for (const std::string& url : downloads->downloads) EXPECT_EQ(url.find(".."), std::string::npos) << url;
    // The start-up house ad and the waterfall's last stage show nothing.
    front->LoadHouse();
    front->networkAdLoaded = true;
    front->ShowAd(AdLocation::StoreWindow);
    run(1);
    EXPECT_FALSE(houseAdUp());
  }
}

TEST_F(AdsTest, NoServerAddressMeansNoHouseAdsAndNoDownload) {
  start({Kit::Fail, Kit::Fail, Kit::Fail}, [](AdsController&, AdController& f) { f.APIMainURL.clear(); });
  run(2.5);
  EXPECT_TRUE(downloads->downloads.empty());
  EXPECT_TRUE(log.contains("House ads off for this run: no house-ads server address"));
}

}  // namespace
}  // namespace td::ads_test
