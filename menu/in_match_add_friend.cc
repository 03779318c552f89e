/*
 * Lets the player befriend the first other player in the room during a match. The start check
 * publishes the menu and its button through GameManager, and a free function reads them back from
 * there, so that the check and a later successful request can both hide the button. The opponent
 * is read from the room service whenever needed and is not stored.
 */
#include "menu/in_match_add_friend.h"

#include "core/game_manager.h"
#include "match/match_events.h"
#include "menu/dialog_animation.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"
#include "platform/services/room_service.h"

namespace td {

namespace {

std::string firstOtherPlayer(App& app) {
  RoomService* r = app.get<RoomService>();
  if (!r) return {};
  const auto others = r->otherPlayers();
  return others.empty() ? std::string() : others.front().nickName;
}

}  // namespace

void hideInMatchFriendButton() {
  GameManager& gm = GameManager::Instance();
  if (SceneObject* b = gm.friendButtonMenu.get()) b->SetActive(false);
  // Sets a fixed height instead of subtracting one, so a second call changes nothing.
  if (SceneObject* m = gm.smallMenu.get()) m->rect().size.y = InMatchAddFriend::kShortHeight;
}

std::string InMatchAddFriend::opponentId() const { return firstOtherPlayer(app()); }

void InMatchAddFriend::showMenu() {
  // Activated first, so that the show state plays on an active object.
  if (SceneObject* m = menu.get()) m->SetActive(true);
  playIfPresent(menu.get(), kShowState);
}

void InMatchAddFriend::hideMenu() {
  playIfPresent(menu.get(), kHideState);
  if (SceneObject* m = menu.get()) m->SetActive(false);
}

void InMatchAddFriend::AddFriend() {
  // Closes the menu before any check, so a tap closes it offline and on errors too.
  hideMenu();
  GameManager& gm = GameManager::Instance();
  if (gm.offlineMode) return;
  RoomService* r = app().get<RoomService>();
  BackendService* backend = app().get<BackendService>();
  if (!r || !backend) return app().log().error("Error adding friend: no room or backend");
  const std::string target = opponentId();
  if (target.empty()) return app().log().error("Error adding friend: nobody else is in the room");
  // Raised before the backend replies, so it reports the request and not its success.
  r->raiseEvent(match::kFriendAddedInMatch, EventContent{int32_t{1}}, true);
  App* appPtr = &app();
  backend->addFriend(
      target,
      [appPtr] {
        App::Scope scope(*appPtr);
        appPtr->log().info("Added friend successfully");
        hideInMatchFriendButton();
      },
      [appPtr](const ServiceError& e) {
        appPtr->log().error(std::string("Error adding friend: ") + serviceErrorCodeName(e.code));
      });
}

void CheckIfPlayerIsFriend::Start() {
  GameManager& gm = GameManager::Instance();
  // Both handles must be published before the offline check, because hideInMatchFriendButton finds
  // them through GameManager.
  gm.smallMenu = mainObject.get();
  gm.friendButtonMenu = AddFriendButton.get();
  if (gm.offlineMode) return hideInMatchFriendButton();
  BackendService* backend = app().get<BackendService>();
  if (!backend) return;
  App* appPtr = &app();
  backend->getFriendsList(
      true,
      [appPtr](const FriendsList& friends) {
        App::Scope scope(*appPtr);
        // Looked up when the list arrives, not when it was requested. If nobody else is in the
        // room, the button stays.
        const std::string opponent = firstOtherPlayer(*appPtr);
        for (const FriendInfo& f : friends) {
          if (!opponent.empty() && f.playerId == opponent) {
            appPtr->log().info("Already friends");
            return hideInMatchFriendButton();
          }
        }
      },
      [appPtr](const ServiceError& e) { appPtr->log().error("Playfab Error: " + e.message); });
}

}  // namespace td
