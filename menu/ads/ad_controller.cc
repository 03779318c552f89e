/*
 * Answers ad requests by choosing between a downloaded house picture and the network waterfall.
 * Init starts a chain of fetches, first the list and then the picture it names; each ends in its
 * callback or its time-out, and a failure goes to houseAdsOff, which sets off_ for good. Once the
 * picture is in, ShowAd, loadHouseRoutine and showHouseFallback all bring it up through
 * showHouseAd, which mutes the sound until hidePanel restores it.
 */
#include "menu/ads/ad_controller.h"

#include <algorithm>

#include "core/game_manager.h"
#include "menu/ads/ads_controller.h"
#include "menu/ads/house_video_card.h"
#include "platform/engine/app.h"

namespace td {

namespace {
const char* kListTimeout = "HouseListTimeout";
const char* kPictureTimeout = "HousePictureTimeout";
const char* kEnableButtons = "EnableHouseAdButtons";
}  // namespace

HouseAdRun& AdController::run() { return app().instance<HouseAdRun>(); }

void AdController::Init() {
  // The flag lives in the app-wide HouseAdRun, not in the component, so Init on a second
  // AdController returns here and leaves GameManager's adsScript as it was.
  if (run().initialised) return;
  run().initialised = true;
  APIUrl = APIMainURL + std::string(kHouseAdListPage);
  adControl = adsController ? adsController->GetComponent<AdsController>() : nullptr;
  GameManager::Instance().adsScript = this;
  if (!run().houseAdDisplayed && AdShowed) StartCoroutine(fetchHouseData());
}

Routine AdController::fetchHouseData() {
  co_await WaitForSeconds{2.0f};
  if (APIMainURL.empty()) {
    // The operator serves none: not a fault.
    off_ = true;
    app().log().info("House ads off for this run: no house-ads server address");
    co_return;
  }
  const std::string url = APIUrl + "os=" + "android" + "&calling_app=" + AndroidCallerID;
  // Set before the download is asked for, so that an answer delivered at once would still find it
  // set and clear it.
  listPending_ = true;
  const double askedAt = app().time();
  // The callback goes through a Ref that is tested before use, not a bare this, because the answer
  // can come long after the request.
  Ref<AdController> self(this);
  Invoke(kListTimeout, fetchTimeoutSeconds, [this] {
    if (listPending_) houseAdsOff("the list did not arrive within " + std::to_string(int(fetchTimeoutSeconds)) + " s");
  });
  app().platform().downloadText(url, kMaxListBytes, [self, askedAt](std::optional<std::string> text) {
    if (self) self->onList(std::move(text), askedAt);
  });
}

void AdController::onList(std::optional<std::string> text, double askedAt) {
  listPending_ = false;
  CancelInvoke(kListTimeout);
  // The time-out may already have turned the house ads off; a late list must then not start the
  // picture download.
  if (off_) {
    app().log().info("House ads: a list that came " + std::to_string(int(app().time() - askedAt)) +
                     " s after it was asked for is dropped");
    return;
  }
  if (!text) return houseAdsOff("the list could not be fetched");
  // Tested before parsing, so that an answer without any list, such as an error page, is logged
  // differently from a damaged list.
  if (text->find(kHouseAdBegin) == std::string::npos) return houseAdsOff("the answer holds no house-ad data");
  std::string why;
  auto data = parseHouseAdAnswer(*text, &why);
  if (!data) return houseAdsOff("the list is damaged: " + why);
  storeAppID = data->storeAppID;
  frames = data->frames;
  adsShowed = data->adsShowed;
  // Moved last because the copies above still read it. hasData() is true from here on, although
  // the picture is yet to come.
  data_ = std::move(data);
  // The screen is portrait.
  const std::string url =
      APIMainURL + std::string(kHouseAdPortraitPictures) + storeAppID + ".png";
  picturePending_ = true;
  const double pictureAskedAt = app().time();
  Ref<AdController> self(this);
  Invoke(kPictureTimeout, fetchTimeoutSeconds, [this] {
    if (picturePending_)
      houseAdsOff("the picture did not arrive within " + std::to_string(int(fetchTimeoutSeconds)) + " s");
  });
  app().platform().downloadPicture(url, [self, pictureAskedAt](Picture picture) {
    if (self) self->onPicture(std::move(picture), pictureAskedAt);
  });
}

void AdController::onPicture(Picture picture, double askedAt) {
  picturePending_ = false;
  CancelInvoke(kPictureTimeout);
  if (off_) {
    app().log().info("House ads: a picture that came " + std::to_string(int(app().time() - askedAt)) +
                     " s after it was asked for is dropped");
    return;
  }
  if (!picture) return houseAdsOff("the picture of " + storeAppID + " could not be fetched or read");
  if (picture->width == 8 && picture->height == 8) return houseAdsOff("the picture of " + storeAppID + " is 8 x 8");
  picture_ = std::move(picture);
  std::string counts;
  // Joins the counts with dashes for the log: 1, 4 and 7 become 1-4-7.
  for (const std::string& f : frames) counts += (counts.empty() ? "" : "-") + f;
  app().log().info("House ads: " + storeAppID + " ready, shown at requests " + counts);
  // The house ads are the waterfall's last stage: their ad being ready is an ad ready.
  networkAdLoaded = true;
}

// Only the first reason is logged, since later calls return at once. Clearing both pending flags
// also releases loadHouseRoutine, which may be waiting on them.
void AdController::houseAdsOff(const std::string& why) {
  if (off_) return;
  off_ = true;
  listPending_ = picturePending_ = false;
  CancelInvoke(kListTimeout);
  CancelInvoke(kPictureTimeout);
  app().log().error("House ads off for this run: " + why);
}

bool AdController::pictureUsable() const {
  return picture_ && !(picture_->width == 8 && picture_->height == 8);
}

bool AdController::houseAdReady() const {
  const bool videoUp = videoCard && videoCard->showing();
  return pictureUsable() && storeAppID != kOwnPackage && !isVisible && !videoUp;
}

void AdController::LoadHouse() { StartCoroutine(loadHouseRoutine()); }

Routine AdController::loadHouseRoutine() {
  // Bounded: both fetches end, at the latest, at their time-outs.
  if (fetching()) co_await WaitUntil{[this] { return !fetching(); }};
  else co_await NextFrame{};
  if (data_ && !adsShowed.empty() && adsShowed[0] == 1 && !hShowed) {
    if (houseAdReady()) {
      showHouseAd();
      hShowed = true;
      co_return;
    }
  }
  Prefs& prefs = app().prefs();
  // Reached whenever this routine showed no house ad, whether none was due or none was ready.
  prefs.SetInt(kHouseTryLoadKey, prefs.GetInt(kHouseTryLoadKey, 0) + 1);
}

void AdController::ShowAd(AdLocation location) {
  // onPicture raises this flag, so a ready house picture is enough to let requests go on to the
  // waterfall too.
  if (!networkAdLoaded) return;
  const int value = static_cast<int>(location);
  // Places 0 to 8 need an AdsController that has them enabled, so without one they are refused.
  // Other values skip this check.
  if (value >= 0 && value <= 8 && !(adControl && adControl->locationEnabled(location))) return;
  if (isVisible || (videoCard && videoCard->showing())) {
    app().log().info("No ad at location " + std::to_string(value) + ": an ad is already on screen");
    return;
  }
  // Counted after the checks above, so a refused request uses up no step of the schedule. With
  // adsShowed {1, 4}, the first and fourth counted requests are due for a house ad.
  ++showAttempts;
  if (std::find(adsShowed.begin(), adsShowed.end(), showAttempts) != adsShowed.end()) {
    // A due request still goes to the waterfall when myGame is set or the picture is not usable.
    if (!myGame && pictureUsable()) {
      showHouseAd();
      return;
    }
  }
  if (auto* waterfall = GameManager::Instance().adsController.get()) waterfall->loadAd(location);
}

void AdController::showHouseFallback(AdLocation location) {
  const std::string where = std::to_string(static_cast<int>(location));
  // Neither myGame nor the schedule is consulted here, and showAttempts does not move; the picture
  // only has to be ready.
  if (!houseAdReady()) {
    app().log().info("No ad at location " + where + ": no network had one and no house ad is ready");
    return;
  }
  app().log().info("House ad at location " + where + ": no network had an ad");
  showHouseAd();
}

void AdController::showHouseAd() {
  if (adView) adView->sprite = picture_;
  if (loadingPanel) {
    loadingPanel->SetActive(true);
    loadingPanel->SetAsLastSibling();
  }
  run().houseAdDisplayed = true;
  // The buttons answer two seconds after the ad came up, so that a tap meant for what was below does not
  // open the store.
  canPushButtons = false;
  Invoke(kEnableButtons, 2.0f, [this] { canPushButtons = true; });
  isVisible = true;
  // The volume must be saved before it is set to 0, or hidePanel would restore silence. For the
  // same reason this method must not run while the ad is up; its callers check isVisible first,
  // directly or through houseAdReady.
  volume = app().platform().masterVolume();
  app().platform().setMasterVolume(0);
  app().log().info("House ad shown: " + storeAppID);
}

void AdController::openAppStore() {
  if (!canPushButtons) return;
  app().log().info("Open store!!");
  app().platform().openUrl("market://details?id=" + storeAppID);
}

void AdController::closeAd() {
  if (!canPushButtons) return;
  hidePanel();
}

void AdController::hidePanel() {
  if (loadingPanel) loadingPanel->SetActive(false);
  // Restored only when the ad was up; otherwise a stale saved volume would replace the current
  // one.
  if (isVisible) app().platform().setMasterVolume(volume);
  isVisible = false;
}

void AdController::Update() {
  // Escape goes straight to hidePanel, so unlike closeAd it also works in the first two seconds.
  if (isVisible && app().input().GetKeyDown(Key::Escape)) hidePanel();
}

}  // namespace td
