// The advertising objects that live for the whole run, built once on the start screen: the waterfall (root
// "AdsController"), the separate interstitial ("InterstitialAds") and the root "Ads": the house-ad front
// (AdController, on "Ads/Other"), its full-screen panel and the rewarded video card, drawn above every scene.
// It fills the advertising entries of the App's MenuHooks (menu/menu_hooks.h) with that front.
#pragma once

namespace td {

class App;

inline constexpr const char* kAdsHostName = "Ads";

// Builds the host unless it already exists.
void buildAdsHost(App& app);

}  // namespace td
