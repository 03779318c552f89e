// InterstitialAdsControllerScript: one interstitial of the ad unit network (StaticStrings::adUnitId), kept
// loaded for the whole run: it survives scene loads, is published as GameManager::interstitialAds, asks for
// a new interstitial whenever one closes, and tells the house-ad front when one is ready. showInterstitial
// shows it when one is loaded.
#pragma once

#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/services/ad_kit.h"

namespace td {

class InterstitialAdsControllerScript : public Component {
 public:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void showInterstitial();

 private:
  void request();
  AdRequest consent() const;
  std::unique_ptr<InterstitialAdKit> kit_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// HouseAdsControllerDisablePanel: counts its calls and deactivates its own object on every second one.
class HouseAdsControllerDisablePanel : public Component {
 public:
  int hitCount = 0;
  void disable() {
    if (++hitCount % 2 == 0) gameObject().SetActive(false);
  }
};

}  // namespace td
