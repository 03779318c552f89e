// The main menu's rewarded video: shown from the video-ad service's placement "rewardedVideo" when it is
// ready (nothing happens otherwise); a view watched to its end pays rewardForVideoAd coins through the
// session's record path, exactly once per view; a skipped or failed view pays nothing.
#pragma once

namespace td {

class App;
class VideoAdService;

inline constexpr const char* kRewardedPlacement = "rewardedVideo";

// The App's video-ad service: one provided in the App (App::provide<VideoAdService>), else the house video
// card of the ads host; null when neither exists.
VideoAdService* rewardedVideoService(App& app);

// ShowRewardedAd of the main menu.
void showRewardedVideo(App& app);

}  // namespace td
