/*
 * Runs the waiting screen on which a table fills up. reset prepares it from the game type in
 * GameManager, PlayerJoined and PlayerDisconnected then fill and free the opponent places, and the
 * cancel methods leave the room and close the screen. The counted_ flags keep GameManager's player
 * count in step with the places shown, however often a join or a departure is reported. The room
 * service's background timeout is set by reset and put back to the long value when a search is
 * cancelled.
 */
#include "online/control_avatars.h"

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/static_strings.h"
#include "online/room_matchmaker.h"
#include "online/session_manager.h"
#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/audio_source.h"
#include "platform/services/room_service.h"

namespace td {

namespace {

void show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

bool validSlot(int slot) { return slot >= 0 && slot < ControlAvatars::kSlots; }

}  // namespace

std::string privateCodeShareText(const std::string& code) {
  return StaticStrings::SharePrivateLinkMessage + " " + code + "\n\n" + StaticStrings::SharePrivateLinkHowToJoin;
}

void ControlAvatars::Start() {
  // Rebuilt from nothing, so a repeated start adds no duplicates; the argument true includes
  // sources on inactive children.
  audioSources.clear();
  for (AudioSource* a : gameObject().GetComponentsInChildren<AudioSource>(true)) audioSources.emplace_back(a);
  GameManager::Instance().controlAvatars = this;
}

void ControlAvatars::OnDestroy() {
  GameManager& gm = GameManager::Instance();
  // Unregisters only itself: a newer screen may have taken the place already, and its registration
  // must stay.
  if (gm.controlAvatars.get() == this) gm.controlAvatars = nullptr;
}

void ControlAvatars::OnApplicationPause(bool paused) {
  // Sends what is queued right away, since a paused app may run no further frames to do it.
  if (RoomService* r = app().get<RoomService>()) r->sendOutgoingCommands();
  app().log().info(paused ? "Application pause" : "Application resume");
}

bool ControlAvatars::privateRoomCreatedHere() const {
  const GameManager& gm = GameManager::Instance();
  // Private rooms are also entered by code; JoinedByID tells such a guest from the host.
  return gm.type == MyGameType::Private && !gm.JoinedByID;
}

void ControlAvatars::setBackgroundTimeout(double seconds) {
  if (RoomService* r = app().get<RoomService>()) r->setBackgroundTimeout(seconds);
}

void ControlAvatars::setStartButtonPrivate(bool usable) {
  if (startButtonPrivate) startButtonPrivate->interactable = usable;
  if (Text* caption = startCaption.get()) caption->text = usable ? kStartCaption : kWaitingCaption;
}

void ControlAvatars::InvitePressed() {
  if (SessionManager* session = GameManager::Instance().sessionManager.get()) session->GetBackendFriends();
  else showNotice(kInviteText);
}

void ControlAvatars::showNotice(const std::string& text) {
  if (Text* n = notice.get()) {
    n->text = text;
    n->gameObject().SetActive(true);
  }
  // Drops the hide still pending from an earlier notice, which would otherwise take this one away
  // before its time.
  CancelInvoke("hideNotice");
  Invoke("hideNotice", kNoticeSeconds, [this] {
    if (Text* n = notice.get()) n->gameObject().SetActive(false);
  });
}

// The game type and JoinedByID must be set before this call: the host's controls, the timeout and
// the number of seats all follow from them.
void ControlAvatars::reset() {
  GameManager& gm = GameManager::Instance();
  const bool hosting = privateRoomCreatedHere();
  // 1. The start button belongs to private rooms; a public table starts by itself.
  if (startButtonPrivate) startButtonPrivate->gameObject().SetActive(gm.type == MyGameType::Private);
  setStartButtonPrivate(false);
  show(cancellingNotice, false);
  if (Text* n = notice.get()) n->gameObject().SetActive(false);
  // 2. A private room's host survives a long pause of the app, every other player only a moment.
  if (hosting) {
    app().log().info("Timeout infinity");
    setBackgroundTimeout(StaticStrings::roomDisconnectTimeoutLong);
  } else {
    app().log().info("Timeout 0.2s");
    setBackgroundTimeout(StaticStrings::roomDisconnectTimeout);
  }
  // 3.
  GameSceneLoaded = false;
  // 4.
  gm.requiredPlayers = gm.type == MyGameType::TwoPlayer ? 2 : (StaticStrings::isFourPlayerModeEnabled ? 4 : 2);
  // 5.
  show(RoomIDObject, hosting);
  // A placeholder until updateRoomID brings the code.
  if (hosting && RoomIDText) RoomIDText->text = kFetchingText;
  // 6.
  show(CancelButton, false);
  for (auto& b : InviteToJoinButtons) show(b, hosting);
  // 7. Every place empty; with two seats only the first place is in use.
  counted_ = {};
  for (auto& a : OppoAvatar) show(a, false);
  // Has to follow the loop over the invite buttons, which shows all of them to a host, including
  // those of places a two-seat table does not have.
  if (!StaticStrings::isFourPlayerModeEnabled) {
    show(OppoAvatar[1], false);
    show(OppoAvatar[2], false);
    show(InviteToJoinButtons[1], false);
    show(InviteToJoinButtons[2], false);
  }
  show(FailedToJoinRoomWindow, false);
  // 8.
  show(matchPlayersCanvas, true);
  if (matchPlayersCanvas) matchPlayersCanvas->SetAsLastSibling();
  // 9. A place per opponent seat (a screen left from a two-seat search gets its places back).
  for (int i = 0; i < kSlots; ++i) show(OppoProgressBar[i], i < gm.requiredPlayers - 1);
}

void ControlAvatars::setCancelButton() {
  // Host and guest of a private room both get the button; reset has hidden it for every type.
  if (GameManager::Instance().type == MyGameType::Private) show(CancelButton, true);
}

void ControlAvatars::updateRoomID(const std::string& code) {
  GameManager::Instance().privateRoomID = code;
  if (RoomIDText) RoomIDText->text = code;
}

void ControlAvatars::ShareCode() {
  const std::string code = RoomIDText ? RoomIDText->text : GameManager::Instance().privateRoomID;
  app().platform().shareText(privateCodeShareText(code));
}

void ControlAvatars::PlayerJoined(int slot, const std::string& id) {
  app().log().info("PLAYJOINED");
  GameManager& gm = GameManager::Instance();
  // The slot is checked first because it guards the array access. The id must still be the seat's
  // present one: a report that comes after the player left, or after another took the seat, is
  // dropped.
  if (!validSlot(slot) || gm.opponentsIDs[slot] != id || id.empty()) {
    app().log().info("The player of slot " + std::to_string(slot) + " is no longer in the room");
    return;
  }
  // Makes a repeated report harmless: a first join raises the count from 1 to 2, and a second one
  // for the same slot leaves it at 2.
  if (counted_[slot]) {
    app().log().info("The player of slot " + std::to_string(slot) + " is shown already");
    return;
  }
  counted_[slot] = true;
  gm.currentPlayersCount += 1;
  if (playerJoin) playerJoin->Play();
  show(InviteToJoinButtons[slot], false);
  show(OppoProgressBar[slot], false);
  show(OppoAvatar[slot], true);
  // Without a picture the place keeps the sprite it has.
  if (gm.opponentsAvatars[slot] && OppoAvatarImage[slot]) OppoAvatarImage[slot]->sprite = gm.opponentsAvatars[slot];
  app().log().info(fmt::format("Current players count: {}", gm.currentPlayersCount));
  // Comes last, so the matchmaker checks the seats with this player already counted.
  if (RoomMatchmaker* m = RoomMatchmaker::current()) m->checkSeatCount();
}

void ControlAvatars::PlayerDisconnected(int slot) {
  if (!validSlot(slot)) return;
  GameManager& gm = GameManager::Instance();
  if (playerLeft) playerLeft->Play();
  // A player who left before being shown was never added, so the count must not drop for them.
  if (counted_[slot]) {
    counted_[slot] = false;
    gm.currentPlayersCount -= 1;
  }
  // Clearing the id also makes PlayerJoined reject a late report about the player who left.
  gm.opponentsIDs[slot].clear();
  gm.opponentsNames[slot].clear();
  gm.opponentsAvatars[slot] = nullptr;
  if (privateRoomCreatedHere()) show(InviteToJoinButtons[slot], true);
  show(OppoAvatar[slot], false);
  // The waiting sign returns only for a seat in use: with two required players slot 0 passes (0 <
  // 1) and slot 1 does not; with four, slots 0 to 2 pass.
  show(OppoProgressBar[slot], slot < gm.requiredPlayers - 1);
  app().log().info(fmt::format("Current players count: {}", gm.currentPlayersCount));
}

void ControlAvatars::ShowJoinFailed(const std::string&) { show(FailedToJoinRoomWindow, true); }

void ControlAvatars::closeJoinFailed() {
  show(FailedToJoinRoomWindow, false);
  show(matchPlayersCanvas, false);
}

void ControlAvatars::StartGamePrivate() {
  if (RoomMatchmaker* m = RoomMatchmaker::current()) m->StartGame();
}

// Leaving resets the match data (onLeftRoom); the screen closes with it.
void ControlAvatars::CancelWaitingForPlayer() {
  if (RoomService* r = app().get<RoomService>()) r->leaveRoom();
  show(matchPlayersCanvas, false);
}

void ControlAvatars::cancelMatching() {
  // Hidden during the delay, so a second tap cannot schedule another cancellation.
  show(cancelGameButton, false);
  show(cancellingNotice, true);
  Invoke("cancelGameInvoke", kCancelDelay, [this] { cancelGameInvoke(); });
}

void ControlAvatars::cancelGameInvoke() {
  RoomService* r = app().get<RoomService>();
  // Counted after the delay, not at the tap, so an opponent who arrived in between stops the
  // cancellation. Without a room service the count is 0 and the screen closes.
  const size_t others = r ? r->otherPlayers().size() : 0;
  app().log().info(fmt::format("Length: {}", others));
  show(cancellingNotice, false);
  if (others != 0) {
    // An opponent came meanwhile and the match is about to start: the screen stays, and so does a way back.
    show(cancelGameButton, true);
    return;
  }
  if (RoomMatchmaker* m = RoomMatchmaker::current()) m->cancelSearch();
  if (r) r->leaveRoom();
  show(matchPlayersCanvas, false);
  // Undoes the short timeout that reset gives to everyone but a private room's host.
  setBackgroundTimeout(StaticStrings::roomDisconnectTimeoutLong);
  app().log().info("Timeout 2");
}

void ControlAvatars::cancelGame() {
  show(cantPlayNowOppo, false);
  show(matchPlayersCanvas, false);
  setBackgroundTimeout(StaticStrings::roomDisconnectTimeoutLong);
  app().log().info("Timeout 1");
}

// Differs from PlayerDisconnected by its first letter alone: that one frees a single seat, this
// one gives up the table, shows the message and closes the screen after kCancelGameDelay.
void ControlAvatars::playerDisconnected() {
  StopAllCoroutines();
  show(rightCoins, false);
  show(leftcoins, false);
  show(cantPlayNowOppo, true);
  if (RoomService* r = app().get<RoomService>()) r->leaveRoom();
  Invoke("cancelGame", kCancelGameDelay, [this] { cancelGame(); });
}

void ControlAvatars::showLongTimeMessage() {
  // Tested at the moment of the call, so a message that comes due after a player was found, or
  // with the screen hidden, does not appear.
  if (!foundPlayer && gameObject().activeInHierarchy()) show(longTimeMessage, true);
}

void ControlAvatars::hideLongTimeMessage() { show(longTimeMessage, false); }

void ControlAvatars::hideMessageBubble() {
  // Plays the hiding animation and leaves the bubble's active flag untouched.
  if (messageBubble)
    if (auto* a = messageBubble->GetComponent<Animator>()) a->Play("HideBubble");
}

}  // namespace td
