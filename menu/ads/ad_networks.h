// The waterfall's network adapters: each wraps one interstitial ad network kit (platform/services/ad_kit.h)
// and knows how that network is driven. Operations in this order: init (create the kit and start loading where
// the network wants it), loadAd (serve the current request or hand it on), destroyAd (dispose of the kit).
//   TrackedAdNetwork     keeps its interstitial and an isLoaded flag; impressions and clicks are logged
//   UnitAdNetwork        keeps its interstitial; asks the kit whether one is loaded
//   SelfLoadingAdNetwork asks the kit to show at its default location (the kit loads by itself); a failure,
//                        or no ad opened within the controller's selfLoadingTimeoutSeconds, hands the request on
// A report that arrives after its request moved on is logged and dropped.
#pragma once

#include <memory>
#include <string>

#include "platform/services/ad_kit.h"

namespace td {

class AdsController;

class AdNetwork {
 public:
  AdNetwork(AdsController& owner, AdNetworkSlot slot);
  virtual ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  virtual void init() = 0;
  virtual void loadAd() = 0;
  virtual void destroyAd() = 0;

  AdNetworkSlot slot() const { return slot_; }
  InterstitialAdKit* kit() const { return kit_.get(); }

 protected:
  void loadNextNetwork();
  // currentAdIndex := (currentAdIndex + 1) modulo activeNetworks.
  void advanceIndex();
  // Tells the house-ad front that a network has an ad ready.
  void reportReady();
  void log(const std::string& line) const;
  // Callbacks that do nothing once the adapter is gone.
  template <class F>
  auto guarded(F f) {
    std::weak_ptr<bool> alive = alive_;
    return [alive, f](auto&&... args) {
      if (alive.lock()) f(std::forward<decltype(args)>(args)...);
    };
  }

  AdsController& owner_;
  AdNetworkSlot slot_;
  std::unique_ptr<InterstitialAdKit> kit_;

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TrackedAdNetwork final : public AdNetwork {
 public:
  explicit TrackedAdNetwork(AdsController& owner) : AdNetwork(owner, AdNetworkSlot::Tracked) {}
  void init() override;
  void loadAd() override;
  void destroyAd() override;
  bool isLoaded = false;
};

class UnitAdNetwork final : public AdNetwork {
 public:
  explicit UnitAdNetwork(AdsController& owner) : AdNetwork(owner, AdNetworkSlot::Unit) {}
  void init() override;
  void loadAd() override;
  void destroyAd() override;
};

class SelfLoadingAdNetwork final : public AdNetwork {
 public:
  static constexpr const char* kDefaultLocation = "Default";
  explicit SelfLoadingAdNetwork(AdsController& owner) : AdNetwork(owner, AdNetworkSlot::SelfLoading) {}
  void init() override;
  void loadAd() override;
  void destroyAd() override;

 private:
  // The request this network is showing for, 0 when none.
  void settle();
  int pendingRequest_ = 0;
};

}  // namespace td
