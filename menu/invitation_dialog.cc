/*
 * Carries an invitation from its arrival to the join. Showing it stores the stake and room name
 * and resets two flags; accepting either joins directly or first leaves the current room. In the
 * second case the join waits for onConnectedToMaster, and leftRoom and Joined tell that callback
 * whether a join is still owed.
 */
#include "menu/invitation_dialog.h"

#include <fmt/format.h>

#include <cstdlib>

#include "core/game_manager.h"
#include "core/static_strings.h"
#include "menu/dialog_animation.h"
#include "online/game_configuration_controller.h"
#include "online/room_properties.h"
#include "online/set_my_data.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"

namespace td {

void InvitationDialog::Awake() {
  // Paired with removeListener in OnDestroy, so the service does not keep a pointer to a destroyed
  // component.
  if (RoomService* r = app().get<RoomService>()) r->addListener(this);
}

void InvitationDialog::Start() { GameManager::Instance().invitationDialog = &gameObject(); }

void InvitationDialog::OnDestroy() {
  if (RoomService* r = app().get<RoomService>()) r->removeListener(this);
}

void InvitationDialog::showInvitationDialog(int, const std::string& name, const std::string& stake,
                                            const std::string& room, int) {
  if (app().prefs().GetInt(StaticStrings::PrivateRoomKey, 0) != 0) return app().log().info("Invitations OFF");
  if (Text* t = payoutCoinsText.get()) t->text = stake;
  // Both flags start afresh for each invitation; a Joined left over from the last one would block
  // the delayed join.
  leftRoom = false;
  Joined = false;
  setActive(rejectButton, true);
  setActive(acceptButton, true);
  setActive(okButton, false);
  senderID = stake;
  roomName = room;
  type = "invited";
  if (Text* t = text.get()) t->text = name + " invite you to private room.";
  playDialog(window.get(), kShowState, true);
}

void InvitationDialog::hideDialog(const std::string& answer) {
  if (answer == kAccepted) {
    GameManager& gm = GameManager::Instance();
    gm.type = MyGameType::Private;
    gm.JoinedByID = true;
    gm.payoutCoins = std::atoi(senderID.c_str());  // checked to be a number of coins when it arrived
    RoomService* r = app().get<RoomService>();
    if (r && r->inRoom()) {
      // Set before leaveRoom, so the callback finds the flag even if it comes during that call.
      leftRoom = true;
      r->leaveRoom();
    } else {
      JoinRoom(kAccepted);
      Joined = true;
    }
  }
  playDialog(window.get(), kHideState, false);
}

void InvitationDialog::onConnectedToMaster() {
  // Returns to the master that do not follow an acceptance are ignored, and Joined is set first so
  // that a further return does not join again.
  if (!Joined && leftRoom) {
    Joined = true;
    JoinRoom(kAccepted);
  }
}

void InvitationDialog::JoinRoom(const std::string& answer) {
  if (answer != kAccepted) return;
  app().log().info("Trying to join room: " + roomName);
  GameManager& gm = GameManager::Instance();
  RoomService* r = app().get<RoomService>();
  if (!r) return app().log().error("Trying to join room: no room service");
  // The room's listing, when it is in the lobby, names the stake its match is played for.
  for (const RoomListEntry& room : r->getRoomList()) {
    if (room.name != roomName) continue;
    const online::PrivateListing listing = online::readPrivateListing(room.lobbyProperties);
    for (auto& problem : listing.problems) app().log().error(problem);
    if (listing.stake && *listing.stake != gm.payoutCoins) {
      app().log().info(fmt::format("Invitation stake {} differs from the room's {}: the room's is played",
                                   gm.payoutCoins, *listing.stake));
      // With 500 in the invitation and 1000 in the listing, payoutCoins becomes 1000, and the coin
      // check below runs against that amount. It therefore has to come after this loop.
      gm.payoutCoins = *listing.stake;
    }
  }
  if (!coinsCoverStake(gm.payoutCoins)) return;
  r->joinRoom(roomName);
  // The configuration screen's start steps for a room entered by its code (its coin check is done above).
  app().log().info("Joined by id!");
  if (SetMyData* screen = SetMyData::published()) screen->MatchPlayer();
}

}  // namespace td
