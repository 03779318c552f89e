// HouseVideoCard: the rewarded "video" of this game, made from the house ad: a card with the advertised
// app's picture that gently pulses, a countdown of `seconds`, and a close button that appears only when the
// countdown has ended. Closing it then reports Finished; the back key (Escape) before the end reports
// Skipped; showing it with no house ad ready reports Failed at once. Each show reports exactly once.
// It is the game's video-ad service for the placement "rewardedVideo" (rewarded_video.h).
#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"
#include "platform/services/ad_kit.h"

namespace td {

class AdController;

class HouseVideoCard : public Component, public VideoAdService {
 public:
  // --- scene data
  float seconds = 10;
  Ref<SceneObject> card;          // shown while the video runs
  Ref<Image> picture;
  Ref<Text> countdown;
  Ref<SceneObject> closeButton;   // hidden until the end
  Ref<AdController> houseAds;     // where the picture comes from

  bool isReady(const std::string& placement) const override;
  void show(const std::string& placement, std::function<void(ShowResult)> done) override;
  // The close button.
  void close();
  bool showing() const { return static_cast<bool>(done_); }
  bool ended() const { return ended_; }

  void Update() override;

 private:
  void finish(ShowResult result);
  std::function<void(ShowResult)> done_;
  double startedAt_ = 0;
  bool ended_ = false;
  float volume_ = 1;
};

}  // namespace td
