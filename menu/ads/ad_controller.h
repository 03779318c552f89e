// AdController: the one entry for asking for an ad at a place (ShowAd), and the operator's house ads: a
// picture of another app of the operator, fetched from the house-ads server, shown at the show counts the
// server names, at the first menu start of a run when its first show count is 1, and as the waterfall's last
// stage when no network had an ad; tapping it opens that app's store page.
//
// The list and the picture are fetched with the platform's downloads, never waited for: the game goes on,
// and a list or picture that is missing, damaged, too large or later than fetchTimeoutSeconds leaves the
// house ads off for the run, with a log line saying why. The picture's address is made from the list's app
// identifier, which must be a plain package name (no path can be formed from it).
//
// Scene data (defaults in brackets): AdShowed [true] fetch at Init; myGame [true] the show-count schedule
// passes to the networks instead; APIMainURL [""] scheme, host and "ServerVelmora/" (empty: no house ads);
// the panel objects; fetchTimeoutSeconds [10]. One per run, on the persistent ads host; Init, called by the
// dialog host (MenuHooks::initAds), runs once per run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "contract/house_ad_answer.h"
#include "core/game_enums.h"
#include "platform/engine/component.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

class AdsController;
class HouseVideoCard;

// What survives in a run whatever component asks: a house ad was shown, Init ran.
struct HouseAdRun {
  bool houseAdDisplayed = false;
  bool initialised = false;
};

class AdController : public Component {
 public:
  static constexpr const char* kHouseTryLoadKey = "HouseTryLoad";
  static constexpr const char* kOwnPackage = "com.tumbledash.mobile";
  static constexpr size_t kMaxListBytes = 4096;

  // --- scene data
  bool AdShowed = true;
  bool myGame = true;
  std::string AndroidCallerID = "android", IOSCallerID = "ios", WPCallerID = "wp";
  std::string APIMainURL;
  float fetchTimeoutSeconds = 10;
  Ref<SceneObject> loadingPanel;  // the house-ad panel
  Ref<Image> adView;              // its picture
  Ref<SceneObject> adsController; // the object carrying the AdsController
  Ref<HouseVideoCard> videoCard;  // the rewarded video shown from house ads

  // --- state
  std::string APIUrl;
  Ref<AdsController> adControl;
  int showAttempts = 0;
  bool networkAdLoaded = false;
  bool canPushButtons = true;
  std::vector<std::string> frames;
  std::vector<int> adsShowed;
  std::string storeAppID;
  bool isVisible = false;
  float volume = 1;
  bool hShowed = false;

  void Update() override;

  void Init();
  void LoadHouse();
  void ShowAd(AdLocation location);
  void openAppStore();
  void closeAd();
  // The waterfall's last stage: every network had nothing for this request.
  void showHouseFallback(AdLocation location);

  // The picture is here, is no error and is not 8 x 8 pixels.
  bool pictureUsable() const;
  // A house ad may be shown now: usable, not this app's own, nothing else on screen.
  bool houseAdReady() const;
  const Picture& picture() const { return picture_; }
  bool hasData() const { return data_.has_value(); }
  // The list or picture fetch is under way.
  bool fetching() const { return listPending_ || picturePending_; }

 private:
  Routine fetchHouseData();
  Routine loadHouseRoutine();
  void onList(std::optional<std::string> text, double askedAt);
  void onPicture(Picture picture, double askedAt);
  void showHouseAd();
  void hidePanel();
  void houseAdsOff(const std::string& why);
  HouseAdRun& run();

  std::optional<HouseAdData> data_;
  Picture picture_;
  bool listPending_ = false, picturePending_ = false;
  bool off_ = false;
};

}  // namespace td
