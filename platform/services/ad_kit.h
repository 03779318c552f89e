// The ad networks as the game drives them. An interstitial ad network kit creates an interstitial for an
// account or unit identifier, loads it, tells whether one is loaded, shows it and disposes of it; it reports
// loaded, failed to load (with a message), opened, closed and, for networks that count them, impressions and
// clicks. Every report arrives on the App's thread in a later frame, never inside the call that caused it.
//
// No ad network is reachable from the machines this game runs on, so the one binding of every network is
// NoFillAdKit: each load, and each show of nothing, answers "no fill". Tests and other bindings provide an
// AdKitFactory in the App (App::provide) to hand out kits of their own per network slot.
//
// Consent: a request carries whether the player agreed to personalised ads (the consent dialog's answer,
// read by the caller); a kit asked without it serves only ads chosen without the player's data.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace td {

class App;

struct AdRequest {
  bool personalised = false;  // the player accepted personalised ads
};

// The three interstitial networks, by their fixed creation order in the waterfall.
enum class AdNetworkSlot : int {
  Tracked = 0,      // keeps its interstitial and reports impressions and clicks
  Unit = 1,         // keeps its interstitial (the ad unit network)
  SelfLoading = 2,  // loads by itself when asked to show at a location
};

class InterstitialAdKit {
 public:
  struct Callbacks {
    std::function<void(bool ok)> initialized;
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opened;  // the ad is on screen
    std::function<void()> closed;
    std::function<void()> impression, click;
  };
  virtual ~InterstitialAdKit() = default;
  // `signature` is empty for networks that take none.
  virtual void create(const std::string& id, const std::string& signature, Callbacks callbacks) = 0;
  virtual void load(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  // Shows the loaded ad at `location`; with none loaded, a self-loading kit loads one first and reports
  // failedToLoad when it cannot.
  virtual void show(const std::string& location, const AdRequest& request) = 0;
  virtual void dispose() = 0;
};

class NoFillAdKit final : public InterstitialAdKit {
 public:
  static constexpr const char* kNoFill = "no fill";
  explicit NoFillAdKit(App& app);
  ~NoFillAdKit() override;
  void create(const std::string& id, const std::string& signature, Callbacks callbacks) override;
  void load(const AdRequest& request) override;
  bool isLoaded() const override { return false; }
  void show(const std::string& location, const AdRequest& request) override;
  void dispose() override;

 private:
  void reportNoFill();
  App& app_;
  Callbacks callbacks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Hands out the kit of a network slot; provided in the App to replace the no-fill bindings.
struct AdKitFactory {
  std::function<std::unique_ptr<InterstitialAdKit>(AdNetworkSlot slot)> make;
};

// The kit for `slot`: the App's AdKitFactory's, else a NoFillAdKit.
std::unique_ptr<InterstitialAdKit> makeAdKit(App& app, AdNetworkSlot slot);

// The rewarded-video service: whether a placement is ready, and showing it with one result.
enum class ShowResult { Failed, Skipped, Finished };

class VideoAdService {
 public:
  virtual ~VideoAdService() = default;
  virtual bool isReady(const std::string& placement) const = 0;
  // `done` runs exactly once per call, on the App's thread.
  virtual void show(const std::string& placement, std::function<void(ShowResult)> done) = 0;
};

}  // namespace td
