// AdsController: the interstitial waterfall. It creates the three network adapters in their fixed order,
// puts them in the configured order (a network whose order is below 1 is off) and serves each interstitial
// request from the waterfall: the adapter at the current index shows its ad or, having none, hands the
// request on to the next (loadNextNetwork) until every active network was tried once. When every network
// had nothing, the house ad (AdController) is the last stage.
//
// One per run: it survives scene loads, a second one destroys its own object, and it is published as
// GameManager::adsController. Settings are scene data (defaults in brackets): displayType [SEQUENCE], the
// three orders [1, 2, 3], the networks' identifiers, one switch per AdLocation [all off],
// loadAdInMenuAfterStart [true], NetworksCount [3], selfLoadingTimeoutSeconds [8].
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/game_enums.h"
#include "platform/engine/component.h"
#include "platform/services/ad_kit.h"

namespace td {

class AdNetwork;

enum class DisplayType : int {
  SEQUENCE = 0,  // a request starts where the last one left off
  FALLBACK = 1,  // every request starts again at the first network
};

// A network's account identifiers per platform (operator values; the signature only where the network
// takes one).
struct AdNetworkIds {
  std::string android, androidSignature, ios, iosSignature;
};

class AdsController : public Component {
 public:
  // --- scene data
  DisplayType displayType = DisplayType::SEQUENCE;
  int trackedNetworkOrder = 1, unitNetworkOrder = 2, selfLoadingNetworkOrder = 3;
  std::array<AdNetworkIds, 3> networkIds;  // by AdNetworkSlot
  bool ShowAdOnMenuScene = false, ShowAdOnGameOver = false, ShowAdOnPause = false, ShowAdOnLevelFinish = false,
       ShowAdOnFriendsWindow = false, ShowAdOnGameFinishWindow = false, ShowAdOnStoreWindow = false,
       ShowAdOnGamePropertiesWindow = false, ShowAdOnLeaderboardsWindow = false;
  bool loadAdInMenuAfterStart = true;
  int NetworksCount = 3;
  // How long a self-loading network may take to open its ad before the request moves on (game seconds).
  float selfLoadingTimeoutSeconds = 8;

  // --- counters
  int menuLoadCount = 0;  // GameStart requests
  int displayCount = 1;   // served requests

  // --- the waterfall
  std::vector<AdNetwork*> networks;                   // ordered; empty entries are networks switched off
  std::vector<std::unique_ptr<AdNetwork>> networksInit;  // the adapters by AdNetworkSlot
  int activeNetworks = 3;
  int currentAdIndex = 0;
  int displayAttempts = 0;

  AdsController();
  ~AdsController() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void parseStringAndSortNetworks(const std::string& sequence);
  // Serves one interstitial request.
  void loadAd(AdLocation location);
  // The current network had nothing: try the next one, or (every active one tried) the house ad.
  void loadNextNetwork();
  // Whether the switch of `location` is on; a value outside the enumeration has no switch and passes.
  bool locationEnabled(AdLocation location) const;
  // A rewarded video that pays nothing (placement "rewardedVideo" of the video-ad service).
  void ShowVideoAd();

  // The request being served, for the adapters' reports: a report of an earlier request is stale.
  int requestSerial() const { return requestSerial_; }
  AdLocation requestLocation() const { return requestLocation_; }
  // Consent: whether the player accepted personalised ads (the consent dialog's stored answer).
  AdRequest adRequest() const;

 private:
  void setUp();
  bool duplicate_ = false;
  bool setUp_ = false;
  int requestSerial_ = 0;
  AdLocation requestLocation_ = AdLocation::GameStart;
};

}  // namespace td
