/*
 * Builds the advertising objects in code and wires them to each other by pointer. The AdController
 * on "Other" is the centre: it points to the waterfall object, the house-ad panel and the video
 * card, and the card points back to it. The menu reaches it through hooks that test a Ref first,
 * so a call after the front is gone does nothing.
 */
#include "scenes/ads_host.h"

#include "menu/ads/ad_controller.h"
#include "menu/ads/ads_controller.h"
#include "menu/ads/house_ads_endpoint.h"
#include "menu/ads/house_video_card.h"
#include "menu/ads/interstitial_ads_controller_script.h"
#include "menu/ads/rewarded_video.h"
#include "menu/menu_hooks.h"
#include "platform/engine/app.h"
#include "platform/engine/picture.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"
#include "scenes/ui_builders.h"

namespace td {

namespace {

const Color kBackdrop = Color::rgb(0x000000, 0.85f);

}  // namespace

void buildAdsHost(App& app) {
  SceneManager& scenes = app.scenes();
  // Inactive objects are searched too, so a hidden host still counts and a second call adds no
  // duplicate roots.
  if (scenes.FindIncludingInactive(kAdsHostName)) return;
  SceneObject& root = scenes.CreateRoot(kAdsHostName);
  root.rect().size = kCanvasSize;
  scenes.DontDestroyOnLoad(root);

  // The waterfall. Switches (scene data): the result window and the shop ask for an interstitial; the other
  // places stay quiet, so that a player sees at most one ad around each match.
  SceneObject& waterfallObject = scenes.CreateRoot("AdsController");
  AdsController& waterfall = waterfallObject.AddComponent<AdsController>();
  waterfall.ShowAdOnGameFinishWindow = true;
  waterfall.ShowAdOnStoreWindow = true;
  // The comma makes both assignments the loop's body, so every network entry gets the same pair of
  // ids.
  for (auto& ids : waterfall.networkIds) ids.android = "tumbledash-android", ids.ios = "tumbledash-ios";

  scenes.CreateRoot("InterstitialAds").AddComponent<InterstitialAdsControllerScript>();

  SceneObject& other = ui::child(root, "Other", {0, 0}, {0, 0});
  AdController& front = other.AddComponent<AdController>();
  front.adsController = &waterfallObject;
  // Without a HouseAdsEndpoint in the App, APIMainURL keeps its default.
  if (auto* endpoint = app.get<HouseAdsEndpoint>()) front.APIMainURL = endpoint->mainUrl;

  // The house-ad panel: the picture opens the app's store page, the cross closes it.
  SceneObject& panel = ui::child(root, "HouseAdPanel", {0, 0}, kCanvasSize);
  panel.AddComponent<Image>(Picture{}, kBackdrop);
  SceneObject& adPicture = ui::child(panel, "Picture", {0, -20}, {640, 1000});
  front.adView = &adPicture.AddComponent<Image>();
  Ref<AdController> self(&front);
  adPicture.AddComponent<Button>().onClick.AddListener([self] {
    if (self) self->openAppStore();
  });
  ui::label(panel, "AdLabel", "Ad", {-300, 580}, 28, {100, 50});
  ui::closeButton(panel, {300, 580}, [self] {
    if (self) self->closeAd();
  });
  panel.SetActive(false);
  front.loadingPanel = &panel;

  // The rewarded video card.
  SceneObject& cardObject = ui::child(root, "RewardedVideoCard", {0, 0}, kCanvasSize);
  cardObject.AddComponent<Image>(Picture{}, kBackdrop);
  // The component sits on "Other" and not on cardObject, which is switched off below, so the
  // card's logic lives on an object that this function leaves active.
  HouseVideoCard& card = other.AddComponent<HouseVideoCard>();
  card.seconds = 15;
  card.card = &cardObject;
  card.houseAds = &front;
  ui::label(cardObject, "Title", "Watch to the end for your coins", {-50, 560}, 30, {520, 60});
  card.picture = &ui::child(cardObject, "Picture", {0, -20}, {600, 940}).AddComponent<Image>();
  Text& countdown = ui::label(cardObject, "Countdown", "", {290, 560}, 40, {80, 80});
  countdown.bold = true;
  card.countdown = &countdown;
  Ref<HouseVideoCard> cardRef(&card);
  // The cross shares its corner with the countdown (x 300 against 290, both at y 560), so it
  // starts hidden and is handed to the card as closeButton.
  Button& close = ui::closeButton(cardObject, {300, 560}, [cardRef] {
    if (cardRef) cardRef->close();
  });
  close.gameObject().SetActive(false);
  card.closeButton = &close.gameObject();
  cardObject.SetActive(false);
  front.videoCard = &card;

  // What the menu and the result window ask of advertising goes to this front.
  MenuHooks& hooks = app.instance<MenuHooks>();
  hooks.showAd = [self](AdLocation location) {
    if (self) self->ShowAd(location);
  };
  hooks.loadHouseAd = [self] {
    if (self) self->LoadHouse();
  };
  hooks.initAds = [self] {
    if (self) self->Init();
  };
  App* device = &app;
  // Needs the App and not the front, so no Ref is tested here; the hooks belong to this same App.
  hooks.showRewardedAd = [device] { showRewardedVideo(*device); };
}

}  // namespace td
