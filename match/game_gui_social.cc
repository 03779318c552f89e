// GameGUIController: what a player does socially from the match — a friend request from the
// player-information window (event 177 to its target), a screenshot shared with a text, and a link shared
// on the social network with its reward.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/game_manager.h"
#include "core/my_player_data.h"
#include "core/player_object.h"
#include "core/static_strings.h"
#include "match/game_gui_controller.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/engine/platform_services.h"
#include "platform/services/backend_service.h"

namespace td {

namespace {

// An empty reference is skipped, so callers need not check whether the scene has the window.
void showWindow(const Ref<SceneObject>& window) {
  if (SceneObject* w = window.get()) {
    w->SetActive(true);
    w->SetAsLastSibling();
  }
}

}  // namespace

// The same window opens for a bot, a missing backend, a success and a failure; the log tells them
// apart. Only a success raises the event to the other player.
void GameGUIController::AddFriendButtonClick() {
  if (PlayerObject::isBotId(CurrentPlayerID)) {
    app().log().info("Add Friend - It's bot!");
    return showWindow(addedFriendWindow);
  }
  BackendService* backend = app().get<BackendService>();
  if (!backend) {
    app().log().error("Error adding friend: no backend");
    return showWindow(addedFriendWindow);
  }
  // The answer may come after the match scene is gone, so the callbacks hold a Ref and test it
  // before use. The target is copied because CurrentPlayerID may name another player by then.
  Ref<GameGUIController> self(this);
  const std::string target = CurrentPlayerID;
  backend->addFriend(
      target,
      [self, target] {
        if (!self) return;
        GameManager& gm = GameManager::Instance();
        // Raised only once the backend has accepted the friend, so the target is not told of a
        // request that failed.
        self->raise(match::kFriendRequest, match::formatFriendRequest({self->localNick(), gm.nameMy, target}));
        showWindow(self->addedFriendWindow);
        self->app().log().info("Added friend successfully");
      },
      [self](const ServiceError& e) {
        if (!self) return;
        showWindow(self->addedFriendWindow);
        self->app().log().error(std::string("Error adding friend: ") + serviceErrorCodeName(e.code));
      });
}

void GameGUIController::ShareScreenShot() {
  const std::string text = StaticStrings::ShareScreenShotText + " " + StaticStrings::StorePageAddress;
  const std::filesystem::path path = app().dataDir() / kScreenshotFile;
  std::error_code ec;
  // Removing the previous picture first keeps an old one from being shared in place of the new.
  // The error code overload does not throw, and a file that is not there is no error.
  std::filesystem::remove(path, ec);
  if (!app().platform().captureScreenshot(path.string())) {
    // Nothing to share: the share sheet would open on a missing picture.
    app().log().error("Screenshot could not be written: " + path.string());
    return;
  }
  app().log().info("Screenshot path: " + path.string() + " Text: " + text);
  app().platform().shareFile(path.string(), text);
}

// Starts a link share for players logged in through Facebook; others return without a log line.
// One share runs at a time, guarded by shareUnderWay_.
void GameGUIController::SocialShare() {
  if (app().prefs().GetString("LoggedType", "") != "Facebook") return;
  SocialSdk* social = app().get<SocialSdk>();
  if (!social) return app().log().error("ShareLink Error: no social network");
  if (shareUnderWay_) return app().log().info("ShareLink: a share is already under way");
  // Set before the call, because ShareCallback drops an answer that finds no share under way, and
  // an answer might arrive before shareLink returns.
  shareUnderWay_ = true;
  Ref<GameGUIController> self(this);
  social->shareLink(StaticStrings::StorePageAddress, StaticStrings::socialShareLinkTitle, "",
                    [self](const ShareResult& result) {
                      if (self) self->ShareCallback(result);
                    });
}

// Takes the answer to one share. The flag is cleared before the result is looked at, so a failed
// or cancelled share does not block the next one, and a second answer to the same share cannot pay
// again.
void GameGUIController::ShareCallback(const ShareResult& result) {
  if (!shareUnderWay_) return app().log().error("ShareLink: an answer with no share under way, dropped");
  shareUnderWay_ = false;
  if (result.cancelled || !result.error.empty()) {
    app().log().info("ShareLink Error: " + (result.error.empty() ? std::string("cancelled") : result.error));
    return;
  }
  if (!result.postId.empty()) return app().log().info(result.postId);
  GameManager& gm = GameManager::Instance();
  // The write below stores a new total, not a difference, so a total worked out from a record that
  // is not loaded could replace the real balance.
  if (!gm.myPlayerData.loaded()) return app().log().error("ShareLink reward refused: the record is not loaded");
  // The sum is made in 64 bits and then clamped: a balance of 2147483647 plus a positive reward
  // stays at 2147483647 instead of overflowing.
  const int64_t coins = std::clamp<int64_t>(int64_t{gm.myPlayerData.GetCoins()} + StaticStrings::rewardCoinsForShareViaSocial,
                                            INT32_MIN, INT32_MAX);
  writeRecord({{MyPlayerData::CoinsKey, std::to_string(coins)}});
  app().log().info("ShareLink success!");
}

}  // namespace td
