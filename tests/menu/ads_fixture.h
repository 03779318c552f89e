// A small world for the advertising tests: one App on the virtual clock with the real ads host (waterfall,
// house-ad front, video card), ad network kits scripted per slot (fill, fail, or never answer), and a
// platform whose list and picture downloads are answered when the test says so.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "menu/ads/ad_controller.h"
#include "menu/ads/ads_controller.h"
#include "menu/ads/house_ads_endpoint.h"
#include "menu/ads/house_video_card.h"
#include "menu/menu_hooks.h"
#include "platform/engine/engine.h"
#include "platform/services/ad_kit.h"
#include "scenes/ads_host.h"
#include "test_support.h"

namespace td::ads_test {

using td::testing::kFrame;

enum class Kit { Fill, Fail, Silent };

// What the kits did, in order: "<slot>:load", "<slot>:show"; and the consent of every request.
struct KitRecord {
  std::vector<std::string> events;
  std::vector<bool> personalised;
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.size() > 5 && e.compare(e.size() - 5, 5, ":show") == 0) out.push_back(e.substr(0, e.size() - 5));
    return out;
  }
};

inline const char* slotName(AdNetworkSlot s) {
  return s == AdNetworkSlot::Tracked ? "tracked" : s == AdNetworkSlot::Unit ? "unit" : "self";
}

// A kit that fills (loads, shows, closes when the test taps close), fails (every load and show) or never
// answers. Reports come a frame later, as a real kit's would.
class ScriptedKit final : public InterstitialAdKit {
 public:
  ScriptedKit(App& app, AdNetworkSlot slot, Kit kind, KitRecord& record)
      : app_(app), slot_(slot), kind_(kind), record_(record) {}
  ~ScriptedKit() override { *alive_ = false; }
  void create(const std::string&, const std::string&, Callbacks callbacks) override { cb_ = std::move(callbacks); }
  void load(const AdRequest& request) override {
    note("load", request);
    if (kind_ == Kit::Fill) later([this] {
      loaded_ = true;
      if (cb_.loaded) cb_.loaded();
    });
    if (kind_ == Kit::Fail) later([this] { if (cb_.failedToLoad) cb_.failedToLoad("boom"); });
  }
  bool isLoaded() const override { return loaded_; }
  void show(const std::string&, const AdRequest& request) override {
    if (kind_ == Kit::Silent) return note("asked", request);
    if (kind_ == Kit::Fail || (!loaded_ && slot_ != AdNetworkSlot::SelfLoading)) {
      note("asked", request);
      return later([this] { if (cb_.failedToLoad) cb_.failedToLoad("boom"); });
    }
    note("show", request);
    loaded_ = false;
    later([this] {
      if (cb_.opened) cb_.opened();
      if (cb_.closed) cb_.closed();
    });
  }
  void dispose() override {}

 private:
  void note(const char* what, const AdRequest& r) {
    record_.events.push_back(std::string(slotName(slot_)) + ":" + what);
    record_.personalised.push_back(r.personalised);
  }
  void later(std::function<void()> f) {
    std::weak_ptr<bool> alive = alive_;
    app_.post([alive, f] {
      if (alive.lock()) f();
    });
  }
  App& app_;
  AdNetworkSlot slot_;
  Kit kind_;
  KitRecord& record_;
  Callbacks cb_;
  bool loaded_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Downloads answered by the test: each asked address waits in `pending` until answer() or answerAll().
class HeldDownloads final : public HeadlessPlatform {
 public:
  void downloadText(const std::string& url, size_t, std::function<void(std::optional<std::string>)> done) override {
    downloads.push_back(url);
    texts[url] = std::move(done);
  }
  void downloadPicture(const std::string& url, std::function<void(Picture)> done) override {
    downloads.push_back(url);
    pictures[url] = std::move(done);
  }
  bool answerText(std::optional<std::string> body) {
    if (texts.empty()) return false;
    auto done = std::move(texts.begin()->second);
    texts.erase(texts.begin());
    done(std::move(body));
    return true;
  }
  bool answerPicture(Picture p) {
    if (pictures.empty()) return false;
    auto done = std::move(pictures.begin()->second);
    pictures.erase(pictures.begin());
    done(std::move(p));
    return true;
  }
  std::map<std::string, std::function<void(std::optional<std::string>)>> texts;
  std::map<std::string, std::function<void(Picture)>> pictures;
};

inline Picture pixels(int w, int h) {
  auto s = std::make_shared<Sprite>();
  s->width = w;
  s->height = h;
  s->rgba.assign(size_t(w) * h, 0x336699FF);
  return s;
}

inline const std::string kHouseBase = "http://127.0.0.1:9/ServerVelmora/";

class AdsTest : public ::testing::Test {
 protected:
  // Builds the host with kits of the given kinds (by slot); `configure` sets the waterfall's scene data
  // before it starts.
  void start(std::array<Kit, 3> kinds, const std::function<void(AdsController&, AdController&)>& configure = {}) {
    auto held = std::make_unique<HeldDownloads>();
    downloads = held.get();
    app.setPlatform(std::move(held));
    app.provide(std::make_shared<AdKitFactory>(AdKitFactory{[this, kinds](AdNetworkSlot slot) {
      return std::unique_ptr<InterstitialAdKit>(
          std::make_unique<ScriptedKit>(app, slot, kinds[static_cast<int>(slot)], kits));
    }}));
    app.provide(std::make_shared<HouseAdsEndpoint>(HouseAdsEndpoint{kHouseBase}));
    buildAdsHost(app);
    waterfall = app.scenes().FindByPath("AdsController")->GetComponent<AdsController>();
    front = app.scenes().FindByPath("Ads/Other")->GetComponent<AdController>();
    card = app.scenes().FindByPath("Ads/Other")->GetComponent<HouseVideoCard>();
    // Every place asks in these tests unless a test switches one off.
    for (bool* s : {&waterfall->ShowAdOnMenuScene, &waterfall->ShowAdOnGameOver, &waterfall->ShowAdOnPause,
                    &waterfall->ShowAdOnLevelFinish, &waterfall->ShowAdOnFriendsWindow,
                    &waterfall->ShowAdOnGameFinishWindow, &waterfall->ShowAdOnStoreWindow,
                    &waterfall->ShowAdOnGamePropertiesWindow, &waterfall->ShowAdOnLeaderboardsWindow})
      *s = true;
    if (configure) configure(*waterfall, *front);
    hooks().initAds();  // as the dialog host does when it wakes
    run(0.1);
  }
  // The house ad's list and picture arrive (after the front's 2-second wait).
  void serveHouseAd(const std::string& payload = "com.example.other;3-7", Picture picture = pixels(40, 60)) {
    run(2.1);
    ASSERT_TRUE(downloads->answerText(houseAdAnswer(payload)));
    run(kFrame);
    ASSERT_TRUE(downloads->answerPicture(std::move(picture)));
    run(kFrame);
  }
  // A new run on the same device: the host and the run's house-ad state are made again.
  void restart() {
    app.scenes().destroyEverything();
    app.provide(std::make_shared<HouseAdRun>());
    kits = {};
    log.clear();
  }
  void run(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame) app.tick(kFrame);
  }
  // The menu and the result window reach advertising through the hooks the host filled; so do the tests.
  const MenuHooks& hooks() {
    const MenuHooks* h = app.get<MenuHooks>();
    if (!h || !h->showAd || !h->loadHouseAd || !h->initAds || !h->showRewardedAd) {
      ADD_FAILURE() << "the ads host left an advertising hook empty";
      static const MenuHooks none{.showAd = [](AdLocation) {}, .loadHouseAd = [] {}, .initAds = [] {},
                                  .showRewardedAd = [] {}};
      return none;
    }
    return *h;
  }
  void ask(AdLocation location) { hooks().showAd(location); }
  // A menu start: the start-up house ad.
  void menuStart() { hooks().loadHouseAd(); }
  bool houseAdUp() const { return front->isVisible; }
  void closeHouseAd() {
    run(2.1);  // the buttons answer after two seconds
    front->closeAd();
  }

  App app{App::Options{}};
  App::Scope scope{app};
  MemoryLogSink log{app.log()};
  KitRecord kits;
  HeldDownloads* downloads = nullptr;
  AdsController* waterfall = nullptr;
  AdController* front = nullptr;
  HouseVideoCard* card = nullptr;
};

}  // namespace td::ads_test
