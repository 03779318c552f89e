/*
 * Runs one timed card at a time, with done_ serving both as the caller's callback and as the mark
 * that a view is running. show stores it and mutes the sound, Update counts down and reads the
 * back key, and finish restores the sound and reports the result. close and the back key both end
 * in finish.
 */
#include "menu/ads/house_video_card.h"

#include <cmath>

#include "menu/ads/ad_controller.h"
#include "menu/ads/rewarded_video.h"
#include "platform/engine/app.h"

namespace td {

bool HouseVideoCard::isReady(const std::string& placement) const {
  return placement == kRewardedPlacement && !showing() && houseAds && houseAds->houseAdReady();
}

void HouseVideoCard::show(const std::string& placement, std::function<void(ShowResult)> done) {
  if (!done) return;
  // A running view also counts as not ready, so a second caller gets Failed while the first view,
  // its callback and its saved volume stay untouched.
  if (!isReady(placement)) {
    app().log().error("Rewarded video: nothing to show for " + placement);
    done(ShowResult::Failed);
    return;
  }
  done_ = std::move(done);
  ended_ = false;
  startedAt_ = app().time();
  if (picture) picture->sprite = houseAds->picture();
  if (closeButton) closeButton->SetActive(false);
  if (countdown) {
    countdown->gameObject().SetActive(true);
    countdown->text = std::to_string(static_cast<int>(std::ceil(seconds)));
  }
  if (card) {
    card->SetActive(true);
    card->SetAsLastSibling();
  }
  volume_ = app().platform().masterVolume();
  app().platform().setMasterVolume(0);
  app().log().info("Rewarded video started: " + houseAds->storeAppID);
}

void HouseVideoCard::Update() {
  if (!showing()) return;
  const double elapsed = app().time() - startedAt_;
  if (picture) {
    // The scale swings between 0.96 and 1.04, once in about 2.1 seconds.
    const float pulse = 1.0f + 0.04f * static_cast<float>(std::sin(elapsed * 3.0));
    picture->gameObject().rect().scale = {pulse, pulse, 1};
  }
  if (!ended_) {
    const double left = seconds - elapsed;
    if (left > 0) {
      // Rounding up shows 10 at 9.8 seconds left and 1 at 0.5, so the text never reads 0.
      if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(left)));
    } else {
      ended_ = true;
      if (countdown) countdown->gameObject().SetActive(false);
      if (closeButton) {
        closeButton->SetActive(true);
        closeButton->SetAsLastSibling();
      }
    }
  }
  // Read after the countdown step, so Escape in the very frame the countdown ends already reports
  // Finished.
  if (app().input().GetKeyDown(Key::Escape)) finish(ended_ ? ShowResult::Finished : ShowResult::Skipped);
}

void HouseVideoCard::close() {
  if (showing() && ended_) finish(ShowResult::Finished);
}

void HouseVideoCard::finish(ShowResult result) {
  // The callback is taken out and the volume restored before the call, so the callback may start a
  // new view at once without its state being overwritten here.
  auto done = std::move(done_);
  done_ = nullptr;
  if (card) card->SetActive(false);
  app().platform().setMasterVolume(volume_);
  if (done) done(result);
}

}  // namespace td
