/*
 * Finds the video-ad service, shows one view and turns its result into a coin payment. The result
 * callback carries its own state and looks the session up only when the result arrives, so the
 * view does not depend on the object that started it.
 */
#include "menu/ads/rewarded_video.h"

#include <memory>

#include "core/game_manager.h"
#include "core/static_strings.h"
#include "menu/ads/ad_controller.h"
#include "menu/ads/house_video_card.h"
#include "online/session_manager.h"
#include "platform/engine/app.h"

namespace td {

VideoAdService* rewardedVideoService(App& app) {
  // A service provided in the App takes precedence over the house card.
  if (auto* provided = app.get<VideoAdService>()) return provided;
  App::Scope scope(app);
  if (auto* front = GameManager::Instance().adsScript.get()) return front->videoCard.get();
  return nullptr;
}

void showRewardedVideo(App& app) {
  VideoAdService* video = rewardedVideoService(app);
  if (!video || !video->isReady(kRewardedPlacement)) return;
  // One payment per view, whatever the service reports afterwards.
  auto settled = std::make_shared<bool>(false);
  App* device = &app;
  // The flag is shared because std::function can be copied, and the copies must see the same
  // value. The first result decides: Failed followed by Finished pays nothing.
  video->show(kRewardedPlacement, [device, settled](ShowResult result) {
    if (*settled) {
      device->log().error("Rewarded video: a second result for one view is ignored");
      return;
    }
    *settled = true;
    App::Scope scope(*device);
    switch (result) {
      case ShowResult::Failed: device->log().error("The ad failed to be shown."); break;
      case ShowResult::Skipped: device->log().info("The ad was skipped before reaching the end."); break;
      case ShowResult::Finished: {
        device->log().info("The ad was successfully shown.");
        if (auto* session = GameManager::Instance().sessionManager.get())
          session->addCoinsRequest(StaticStrings::rewardForVideoAd);
        else device->log().error("Rewarded video: no session to pay the reward into");
        break;
      }
    }
  });
}

}  // namespace td
