/*
 * Drives three interstitial kits behind one interface, so that a request can pass from network to
 * network. init builds the kit, hands it the callbacks and, in the first two adapters, asks for a
 * first ad; it must run before loadAd, which uses kit_ unchecked. loadAd shows an ad or gives the
 * request back to the controller, which picks the next adapter. The adapters move the controller's
 * currentAdIndex, and the self-loading one compares its requestSerial to tell a current report
 * from a stale one.
 */
#include "menu/ads/ad_networks.h"

#include "core/game_manager.h"
#include "menu/ads/ad_controller.h"
#include "menu/ads/ads_controller.h"
#include "platform/engine/app.h"

namespace td {

namespace {
const char* slotName(AdNetworkSlot slot) {
  switch (slot) {
    case AdNetworkSlot::Tracked: return "Tracked network";
    case AdNetworkSlot::Unit: return "Unit network";
    case AdNetworkSlot::SelfLoading: return "Self-loading network";
  }
  return "Network";
}
const char* kTimeoutInvoke = "SelfLoadingTimeout";
}  // namespace

AdNetwork::AdNetwork(AdsController& owner, AdNetworkSlot slot) : owner_(owner), slot_(slot) {}

// guarded tests whether its weak pointer can still be locked. alive_ is declared after kit_ and so
// is destroyed before it, which makes callbacks fired during the kit's own destruction do nothing.
AdNetwork::~AdNetwork() { *alive_ = false; }

void AdNetwork::loadNextNetwork() { owner_.loadNextNetwork(); }

void AdNetwork::advanceIndex() {
  // With 3 active networks index 2 wraps to 0; the check keeps the modulo from dividing by zero.
  // The step matters to SEQUENCE only, as FALLBACK resets the index at each request.
  if (owner_.activeNetworks > 0) owner_.currentAdIndex = (owner_.currentAdIndex + 1) % owner_.activeNetworks;
}

void AdNetwork::reportReady() {
  if (auto* front = GameManager::Instance().adsScript.get()) front->networkAdLoaded = true;
}

void AdNetwork::log(const std::string& line) const { owner_.app().log().info(std::string(slotName(slot_)) + ": " + line); }

// ------------------------------------------------------------------ tracked

void TrackedAdNetwork::init() {
  log("starting");
  kit_ = makeAdKit(owner_.app(), slot_);
  InterstitialAdKit::Callbacks c;
  c.loaded = guarded([this] {
    log("interstitial loaded");
    isLoaded = true;
    reportReady();
  });
  // A failure is only logged; the next attempt comes from a loadAd call that finds nothing loaded.
  c.failedToLoad = guarded([this](const std::string& message) { log("interstitial failed to load: " + message); });
  c.closed = guarded([this] {
    log("interstitial closed");
    kit_->load(owner_.adRequest());
  });
  c.impression = guarded([this] { log("impression logged"); });
  c.click = guarded([this] { log("interstitial clicked"); });
  kit_->create(owner_.networkIds[0].android, "", std::move(c));
  kit_->load(owner_.adRequest());
}

void TrackedAdNetwork::loadAd() {
  log("loadAd");
  if (isLoaded) {
    advanceIndex();
    kit_->show(SelfLoadingAdNetwork::kDefaultLocation, owner_.adRequest());
    isLoaded = false;
  } else {
    // This load is for a later request; the current one does not wait for it and moves on at once.
    kit_->load(owner_.adRequest());
    loadNextNetwork();
  }
}

void TrackedAdNetwork::destroyAd() {
  if (kit_) kit_->dispose();
}

// ------------------------------------------------------------------ unit

void UnitAdNetwork::init() {
  log("starting");
  kit_ = makeAdKit(owner_.app(), slot_);
  InterstitialAdKit::Callbacks c;
  c.loaded = guarded([this] {
    log("interstitial loaded");
    reportReady();
  });
  c.failedToLoad = guarded([this](const std::string& message) { log("interstitial failed to load: " + message); });
  c.closed = guarded([this] { kit_->load(owner_.adRequest()); });
  kit_->create(owner_.networkIds[1].android, "", std::move(c));
  kit_->load(owner_.adRequest());
}

void UnitAdNetwork::loadAd() {
  log("loadAd");
  if (kit_->isLoaded()) {
    kit_->show(SelfLoadingAdNetwork::kDefaultLocation, owner_.adRequest());
    advanceIndex();
  } else {
    kit_->load(owner_.adRequest());
    loadNextNetwork();
  }
}

void UnitAdNetwork::destroyAd() {
  if (kit_) kit_->dispose();
}

// ------------------------------------------------------------------ self-loading

void SelfLoadingAdNetwork::init() {
  log("starting");
  kit_ = makeAdKit(owner_.app(), slot_);
  InterstitialAdKit::Callbacks c;
  c.initialized = guarded([this](bool ok) { owner_.app().log().info(std::string("didInitialize: ") + (ok ? "True" : "False")); });
  c.opened = guarded([this] {
    // The ad is up: the request is served, however long the player looks at it.
    if (pendingRequest_ != 0) owner_.CancelInvoke(kTimeoutInvoke);
  });
  c.failedToLoad = guarded([this](const std::string& message) {
    owner_.app().log().info("didFailToLoadInterstitial: " + message + " at location " + kDefaultLocation);
    // 0 means the request was already settled or timed out. A different serial means a newer
    // request is running: if this adapter holds 4 and the controller is at 5, handing on would
    // push request 5 past a network that never refused it.
    if (pendingRequest_ == 0 || pendingRequest_ != owner_.requestSerial()) {
      log("a late failure of an earlier request is dropped");
      return;
    }
    settle();
    loadNextNetwork();
  });
  c.closed = guarded([this] {
    owner_.app().log().info(std::string("didCloseInterstitial: ") + kDefaultLocation);
    reportReady();
    // The index moves when the ad closes, not when it is shown, so a request that fails still
    // hands on from this network's own place.
    advanceIndex();
    settle();
  });
  kit_->create(owner_.networkIds[2].android, owner_.networkIds[2].androidSignature, std::move(c));
}

void SelfLoadingAdNetwork::settle() {
  pendingRequest_ = 0;
  owner_.CancelInvoke(kTimeoutInvoke);
}

void SelfLoadingAdNetwork::loadAd() {
  log("loadAd");
  // The request is noted and the timer started before show, so a failure reported from inside show
  // finds both in place.
  pendingRequest_ = owner_.requestSerial();
  const int request = pendingRequest_;
  owner_.Invoke(kTimeoutInvoke, owner_.selfLoadingTimeoutSeconds, guarded([this, request] {
    // The serial is captured by value, so a timer left from an earlier request sees another
    // number, or 0, and does nothing.
    if (pendingRequest_ != request) return;
    log("no ad within " + std::to_string(static_cast<int>(owner_.selfLoadingTimeoutSeconds)) +
        " s; the request moves on");
    // Cleared before handing on, so a failure that arrives after the timeout is dropped and the
    // request does not move on twice.
    pendingRequest_ = 0;
    if (request == owner_.requestSerial()) loadNextNetwork();
  }));
  kit_->show(kDefaultLocation, owner_.adRequest());
}

// With pendingRequest_ back at 0, a failure reported later no longer moves the waterfall.
void SelfLoadingAdNetwork::destroyAd() { settle(); }

}  // namespace td
