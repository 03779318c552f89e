/*
 * Builds the adapters, arranges them by the configured orders and walks each request through them.
 * Start or the first loadAd runs setUp, whichever comes first. loadAd numbers the request and
 * calls the adapter at currentAdIndex; an adapter with nothing to show calls back into
 * loadNextNetwork, which calls the next adapter or ends at the house ad. That hand-on may happen
 * inside the first call or later from a kit callback, so the index, attempt count and serial must
 * be set before an adapter is called.
 */
#include "menu/ads/ads_controller.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/game_manager.h"
#include "core/gdpr_strings.h"
#include "menu/ads/ad_controller.h"
#include "menu/ads/ad_networks.h"
#include "menu/ads/rewarded_video.h"
#include "platform/engine/app.h"

namespace td {

AdsController::AdsController() = default;
AdsController::~AdsController() = default;

void AdsController::Awake() {
  GameManager& gm = GameManager::Instance();
  // The first controller to be published stays. The flag turns setUp and OnDestroy into no-ops for
  // the second one, so it neither creates kits nor disposes of any.
  if (gm.adsController && gm.adsController.get() != this) {
    duplicate_ = true;
    SceneObject::Destroy(&gameObject());
    return;
  }
  app().scenes().DontDestroyOnLoad(gameObject());
  gm.adsController = this;
}

void AdsController::Start() { setUp(); }

void AdsController::setUp() {
  if (duplicate_ || setUp_) return;
  setUp_ = true;
  const int count = std::max(NetworksCount, 0);
  networks.assign(count, nullptr);
  networksInit.clear();
  networksInit.push_back(std::make_unique<TrackedAdNetwork>(*this));
  networksInit.push_back(std::make_unique<UnitAdNetwork>(*this));
  networksInit.push_back(std::make_unique<SelfLoadingAdNetwork>(*this));
  // Adapters past the count are destroyed before their init runs: a count of 2 keeps the tracked
  // and unit ones. A count above 3 adds null entries, which the loop below skips.
  networksInit.resize(count);
  activeNetworks = count;
  for (int i = 0; i < count; ++i) {
    if (!networksInit[i]) continue;
    networksInit[i]->init();
    networks[i] = networksInit[i].get();
  }
  // Sorting comes last because it rearranges the places just filled and lowers activeNetworks from
  // the full count.
  parseStringAndSortNetworks(std::to_string(trackedNetworkOrder) + ";" + std::to_string(unitNetworkOrder) + ";" +
                             std::to_string(selfLoadingNetworkOrder));
}

void AdsController::OnDestroy() {
  if (duplicate_) return;
  for (AdNetwork* n : networks)
    if (n) n->destroyAd();
  app().log().info("InterstitialAdTest was destroyed!");
}

// Takes one order per adapter, in slot order, separated by semicolons. "1;0;2" puts the first
// adapter in place 0 and the third in place 1, empties place 2 and leaves activeNetworks at 2. All
// checks come before the first write, so a refused sequence changes nothing.
void AdsController::parseStringAndSortNetworks(const std::string& sequence) {
  app().log().info("Parsing mediation networks");
  std::string lower = sequence;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::vector<int> orders;
  size_t from = 0;
  for (;;) {
    const size_t semi = lower.find(';', from);
    const std::string part = lower.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
    int k = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), k);
    // from_chars takes a minus sign but no leading space or plus, and the end pointer check
    // refuses "2x". A trailing semicolon yields an empty part and is refused as well.
    if (part.empty() || ec != std::errc() || ptr != part.data() + part.size()) {
      app().log().error("Network order '" + part + "' is not a whole number; the waterfall stays as it was");
      return;
    }
    orders.push_back(k);
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  if (orders.size() != networks.size()) return;
  // An order past the waterfall would place a network outside it: refused as a whole.
  for (int k : orders)
    if (k > static_cast<int>(networks.size())) {
      app().log().error("Network order " + std::to_string(k) + " is past the waterfall's " +
                        std::to_string(networks.size()) + " places; the waterfall stays as it was");
      return;
    }
  // Switched-off networks empty places from the end backwards, which keeps the active ones in
  // front, where the modulo by activeNetworks can reach them.
  int cursor = static_cast<int>(networks.size()) - 1;
  for (size_t i = 0; i < orders.size(); ++i) {
    const int k = orders[i];
    if (k < 1) {
      if (cursor >= 0) networks[cursor] = nullptr;
      --cursor;
      --activeNetworks;
    } else {
      // Orders count from 1 and places from 0; the checks above keep k - 1 inside the vector.
      networks[k - 1] = i < networksInit.size() ? networksInit[i].get() : nullptr;
    }
  }
}

bool AdsController::locationEnabled(AdLocation location) const {
  switch (location) {
    case AdLocation::GameStart: return ShowAdOnMenuScene;
    case AdLocation::GameOver: return ShowAdOnGameOver;
    case AdLocation::LevelComplete: return ShowAdOnLevelFinish;
    case AdLocation::Pause: return ShowAdOnPause;
    case AdLocation::FriendsWindow: return ShowAdOnFriendsWindow;
    case AdLocation::GameFinishWindow: return ShowAdOnGameFinishWindow;
    case AdLocation::StoreWindow: return ShowAdOnStoreWindow;
    case AdLocation::GamePropertiesWindow: return ShowAdOnGamePropertiesWindow;
    case AdLocation::LeaderboardsWindow: return ShowAdOnLeaderboardsWindow;
  }
  return true;
}

AdRequest AdsController::adRequest() const {
  // Only an explicit "accepted" allows personalised ads: declined, and never answered, do not.
  return AdRequest{app().prefs().GetInt(GDPR_Strings::playerPrefsKey, 0) == 1};
}

void AdsController::loadAd(AdLocation location) {
  setUp();
  if (location == AdLocation::GameStart) {
    if (!ShowAdOnMenuScene) return;
    ++menuLoadCount;
    // The skipped first request returns before the serial changes, so it does not make a running
    // request stale.
    if (menuLoadCount == 1 && !loadAdInMenuAfterStart) {
      app().log().info("Skip AD on game start");
      return;
    }
    app().log().info("Load AD Game start");
  } else if (!locationEnabled(location)) {
    return;
  }
  // The serial rises before an adapter is called, because the self-loading adapter copies it as
  // the request it works for.
  ++requestSerial_;
  requestLocation_ = location;
  displayAttempts = 0;
  // Undoes whatever step the adapters made after the previous ad.
  if (displayType == DisplayType::FALLBACK) currentAdIndex = 0;
  if (displayType == DisplayType::FALLBACK || displayType == DisplayType::SEQUENCE) {
    AdNetwork* n = activeNetworks > 0 && currentAdIndex >= 0 && currentAdIndex < static_cast<int>(networks.size())
                       ? networks[currentAdIndex]
                       : nullptr;
    if (n) n->loadAd();
    else if (activeNetworks > 0) loadNextNetwork();
    else if (auto* front = GameManager::Instance().adsScript.get()) front->showHouseFallback(location);
  }
  ++displayCount;
}

void AdsController::loadNextNetwork() {
  // loadAd resets this count for each request. With 3 active networks and a start at index 1, the
  // first hand-on goes to 2, the second to 0, and the third reaches 3 and shows the house ad.
  ++displayAttempts;
  // This also returns when no network is active, so the modulo below never divides by zero.
  if (displayAttempts >= activeNetworks) {
    // Every active network was tried for this request: the house ad is the last stage.
    if (auto* front = GameManager::Instance().adsScript.get()) front->showHouseFallback(requestLocation_);
    return;
  }
  for (size_t tries = 0; tries < networks.size(); ++tries) {
    currentAdIndex = (currentAdIndex + 1) % activeNetworks;
    if (AdNetwork* n = networks[currentAdIndex]) {
      n->loadAd();
      return;
    }
  }
}

void AdsController::ShowVideoAd() {
  VideoAdService* video = rewardedVideoService(app());
  if (!video || !video->isReady(kRewardedPlacement)) return;
  Log* log = &app().log();
  // The callback holds the log and not the controller, so a result may arrive after the controller
  // is gone as long as the App still exists.
  video->show(kRewardedPlacement, [log](ShowResult result) {
    if (result == ShowResult::Failed) log->error("Video failed to show.");
    else if (result == ShowResult::Skipped) log->info("Video was skipped.");
  });
}

}  // namespace td
