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
#include "scenes/click_sound.h"

namespace td {

namespace {

const Color kBackdrop = Color::rgb(0x000000, 0.85f);
const Vec2 kFullScreen{kCanvasWidth, kCanvasHeight};

SceneObject& child(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size) {
  SceneObject& o = parent.AddChild(name);
  o.rect().anchoredPosition = position;
  o.rect().size = size;
  return o;
}

Button& closeButton(SceneObject& parent, Vec2 position) {
  SceneObject& o = child(parent, "CloseButton", position, {80, 80});
  o.AddComponent<Image>(namedPicture("close"));
  Button& b = o.AddComponent<Button>();
  withClickSound(b);
  return b;
}

}  // namespace

void buildAdsHost(App& app) {
  SceneManager& scenes = app.scenes();
  if (scenes.FindIncludingInactive(kAdsHostName)) return;
  SceneObject& root = scenes.CreateRoot(kAdsHostName);
  root.rect().size = kFullScreen;
  scenes.DontDestroyOnLoad(root);

  // The waterfall. Switches (scene data): the result window and the shop ask for an interstitial; the other
  // places stay quiet, so that a player sees at most one ad around each match.
  SceneObject& waterfallObject = scenes.CreateRoot("AdsController");
  AdsController& waterfall = waterfallObject.AddComponent<AdsController>();
  waterfall.ShowAdOnGameFinishWindow = true;
  waterfall.ShowAdOnStoreWindow = true;
  for (auto& ids : waterfall.networkIds) ids.android = "tumbledash-android", ids.ios = "tumbledash-ios";

  scenes.CreateRoot("InterstitialAds").AddComponent<InterstitialAdsControllerScript>();

  SceneObject& other = child(root, "Other", {0, 0}, {0, 0});
  AdController& front = other.AddComponent<AdController>();
  front.adsController = &waterfallObject;
  if (auto* endpoint = app.get<HouseAdsEndpoint>()) front.APIMainURL = endpoint->mainUrl;

  // The house-ad panel: the picture opens the app's store page, the cross closes it.
  SceneObject& panel = child(root, "HouseAdPanel", {0, 0}, kFullScreen);
  panel.AddComponent<Image>(Picture{}, kBackdrop);
  SceneObject& adPicture = child(panel, "Picture", {0, -20}, {640, 1000});
  front.adView = &adPicture.AddComponent<Image>();
  Ref<AdController> self(&front);
  adPicture.AddComponent<Button>().onClick.AddListener([self] {
    if (self) self->openAppStore();
  });
  child(panel, "AdLabel", {-300, 580}, {100, 50}).AddComponent<Text>("Ad", 28);
  closeButton(panel, {300, 580}).onClick.AddListener([self] {
    if (self) self->closeAd();
  });
  panel.SetActive(false);
  front.loadingPanel = &panel;

  // The rewarded video card.
  SceneObject& cardObject = child(root, "RewardedVideoCard", {0, 0}, kFullScreen);
  cardObject.AddComponent<Image>(Picture{}, kBackdrop);
  HouseVideoCard& card = other.AddComponent<HouseVideoCard>();
  card.seconds = 15;
  card.card = &cardObject;
  card.houseAds = &front;
  child(cardObject, "Title", {-50, 560}, {520, 60}).AddComponent<Text>("Watch to the end for your coins", 30);
  card.picture = &child(cardObject, "Picture", {0, -20}, {600, 940}).AddComponent<Image>();
  Text& countdown = child(cardObject, "Countdown", {290, 560}, {80, 80}).AddComponent<Text>("", 40);
  countdown.bold = true;
  card.countdown = &countdown;
  Button& close = closeButton(cardObject, {300, 560});
  Ref<HouseVideoCard> cardRef(&card);
  close.onClick.AddListener([cardRef] {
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
  hooks.showRewardedAd = [device] { showRewardedVideo(*device); };
}

}  // namespace td
