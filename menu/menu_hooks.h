// MenuHooks: the menu's operations that other parts of the game provide — the social network (link,
// invitation) and advertising (ads at a location, the start-up house ad, the
// rewarded video, the ad component's set-up). That work provides one per App with App::provide<MenuHooks>
// and fills in what it has; the menu's buttons for a hook that is empty say "Not available yet" and an ad
// asked for without a hook is not shown. The match's result window asks for its ad through showAd too.
#pragma once

#include <functional>

#include "core/game_enums.h"

namespace td {

struct MenuHooks {
  std::function<void(AdLocation)> showAd;   // AdController::ShowAd
  std::function<void()> loadHouseAd;        // AdController::LoadHouse, at every menu start
  std::function<void()> initAds;            // AdController::Init, once, by the dialog host
  std::function<void()> showRewardedAd;     // the rewarded video and its reward
  std::function<void()> inviteSocialFriends;
};

}  // namespace td
