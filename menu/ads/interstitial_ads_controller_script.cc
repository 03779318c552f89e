/*
 * Keeps one interstitial in stock outside the waterfall. Start creates the kit and asks for the
 * first ad, and each close asks for the next. Loading and showing both take the consent from the
 * waterfall's controller, and a loaded ad sets the flag on the same house-ad front that the
 * waterfall's adapters use.
 */
#include "menu/ads/interstitial_ads_controller_script.h"

#include "core/game_manager.h"
#include "core/static_strings.h"
#include "menu/ads/ad_controller.h"
#include "menu/ads/ads_controller.h"
#include "platform/engine/app.h"

namespace td {

void InterstitialAdsControllerScript::Awake() {
  app().scenes().DontDestroyOnLoad(gameObject());
  GameManager::Instance().interstitialAds = this;
}

void InterstitialAdsControllerScript::Start() {
  kit_ = makeAdKit(app(), AdNetworkSlot::Unit);
  // The callbacks hold a weak pointer to alive_, so a report that comes after this component's
  // destruction returns before it touches any member.
  std::weak_ptr<bool> alive = alive_;
  App* device = &app();
  InterstitialAdKit::Callbacks c;
  c.loaded = [alive, device] {
    if (!alive.lock()) return;
    device->log().info("OnAdLoaded event received.");
    App::Scope scope(*device);
    if (auto* front = GameManager::Instance().adsScript.get()) front->networkAdLoaded = true;
  };
  c.opened = [alive, device] {
    if (alive.lock()) device->log().info("OnAdOpened event received.");
  };
  c.failedToLoad = [alive, device](const std::string& message) {
    if (alive.lock()) device->log().info("Interstitial Failed to load: " + message);
  };
  c.closed = [alive, device, this] {
    if (!alive.lock()) return;
    device->log().info("OnAdClosed event received.");
    request();
  };
  kit_->create(StaticStrings::adUnitId(), "", std::move(c));
  request();
}

// Asked anew at each load and show, so a changed answer counts from the next one; without a
// waterfall the default request is used.
AdRequest InterstitialAdsControllerScript::consent() const {
  if (auto* waterfall = GameManager::Instance().adsController.get()) return waterfall->adRequest();
  return AdRequest{};
}

void InterstitialAdsControllerScript::request() { kit_->load(consent()); }

void InterstitialAdsControllerScript::showInterstitial() {
  // Before Start there is no kit, and with nothing loaded the call simply does nothing.
  if (kit_ && kit_->isLoaded()) kit_->show("Default", consent());
}

void InterstitialAdsControllerScript::OnDestroy() {
  *alive_ = false;
  if (kit_) kit_->dispose();
}

}  // namespace td
