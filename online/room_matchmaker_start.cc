// RoomMatchmaker: waiting for humans, bots filling the empty seats, the start of the match and the room
// events 171, 173, 174 and 179.
#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/static_strings.h"
#include "match/match_events.h"
#include "online/control_avatars.h"
#include "online/room_matchmaker.h"
#include "platform/engine/app.h"

namespace td {

// Each call starts the wait over from zero, so the bots come only after a full quiet period since
// the last arrival. Both checkSeatCount and startGameScene come here when seats are empty.
void RoomMatchmaker::WaitForNewPlayer() {
  GameManager& gm = GameManager::Instance();
  RoomService* r = room();
  if (!r || !r->isMasterClient() || gm.type == MyGameType::Private) return;
  if (!forming()) return;  // the match is under way: its seats are settled
  log("START INVOKE");
  host_.CancelInvoke(kStartGameWithBots);
  // The timer lives on the host component, not on this object. The token expires together with
  // alive_, so a callback that fires after the matchmaker is gone returns before touching `this`.
  std::weak_ptr<char> alive = alive_;
  host_.Invoke(kStartGameWithBots, StaticStrings::WaitTimeUntilStartWithBots, [this, alive] {
    if (!alive.expired()) StartGameWithBots();
  });
}

// Mastership and the room are checked again because either may have changed while the timer ran.
// If humans already fill the required seats, nothing happens here; the start then comes through
// checkSeatCount.
void RoomMatchmaker::StartGameWithBots() {
  RoomService* r = room();
  if (!r || !r->isMasterClient()) {
    log("Not Master client");
    return;
  }
  if (!forming()) return;
  if (humansInRoom() < GameManager::Instance().requiredPlayers) {
    log("Master Client");
    LoadBots();
  }
}

// Reached in two ways: from the timer on the master, and from event 173 on the other devices. Only
// the master waits before AddBots, since its own wait is already over when it sends the event.
void RoomMatchmaker::LoadBots() {
  if (!forming()) return;
  log("Close room - add bots");
  closeRoom();
  RoomService* r = room();
  if (r && r->isMasterClient()) {
    std::weak_ptr<char> alive = alive_;
    host_.Invoke(kAddBots, kCloseToBotsSeconds, [this, alive] {
      if (!alive.expired()) AddBots();
    });
  } else {
    AddBots();
  }
}

void RoomMatchmaker::AddBots() {
  log("Add Bots with delay");
  if (!forming()) return;
  GameManager& gm = GameManager::Instance();
  // Counted anew, because the number of humans may have changed during the delay since
  // StartGameWithBots.
  if (humansInRoom() >= gm.requiredPlayers) return;
  RoomService* r = room();
  if (r && r->isMasterClient()) r->raiseEvent(match::kBotsAdded, std::monostate{}, true);
  // The local player holds no opponent slot, so a table of 2 has one slot to fill and a table of 4
  // has three.
  const int last = std::min(gm.requiredPlayers - 1, static_cast<int>(gm.opponentsIDs.size()));
  for (int i = 0; i < last; ++i) {
    // Skipping slots with a bot on its way makes a repeated call harmless: no slot gets a second
    // routine.
    if (!gm.opponentsIDs[i].empty() || botRoutines_[i]) continue;
    // AddBot zeroes this entry when it resumes. Were it to finish inside StartCoroutine, the id
    // stored here would be stale and the slot would count as pending for good.
    botRoutines_[i] = host_.StartCoroutine(AddBot(i));  // always waits before it ends
  }
}

Routine RoomMatchmaker::AddBot(int slot) {
  // The spread is below one second, so bots arrive in slot order: slot 0 by 0.9 s at the latest,
  // slot 1 between 1.0 and 1.9 s.
  co_await WaitForSeconds{static_cast<float>(slot) + app().random().Range(0.0f, kBotArrivalSpread)};
  // Cleared before seating, so that nothing set off by the bot's arrival takes this running
  // routine for a pending one and stops it.
  botRoutines_[slot] = 0;
  placeBot(slot);
}

void RoomMatchmaker::placeBot(int slot) {
  GameManager& gm = GameManager::Instance();
  if (!gm.opponentsIDs[slot].empty()) return;  // taken meanwhile
  const std::vector<Picture> avatars = botAvatars_ ? botAvatars_() : std::vector<Picture>{};
  if (!avatars.empty()) {
    // Never the last avatar of the table.
    const int n = std::max(1, static_cast<int>(avatars.size()) - 1);
    // With 10 avatars n is 9 and the index runs from 0 to 8. With a single avatar n stays 1, so
    // that one is used.
    gm.opponentsAvatars[slot] = avatars[app().random().Range(0, n)];
  }
  const std::string id = kBotIdPrefix + std::to_string(slot);
  // A non-empty id is what marks the slot as taken, both for the check above and for AddBots.
  gm.opponentsIDs[slot] = id;
  gm.opponentsNames[slot] = "Guest" + std::to_string(app().random().Range(100000, 999999));
  log("Name: " + gm.opponentsNames[slot]);
  if (ControlAvatars* s = screen()) s->PlayerJoined(slot, id);
}

bool RoomMatchmaker::botPending(int slot) const {
  return slot >= 0 && slot < static_cast<int>(botRoutines_.size()) && botRoutines_[slot] != 0;
}

// The match is being loaded while bots are still on their way (a start event overtook them): they take
// their seats now, so that this device's seat list is the one every other device has.
void RoomMatchmaker::finishPendingBots() {
  for (int slot = 0; slot < static_cast<int>(botRoutines_.size()); ++slot) {
    if (!botRoutines_[slot]) continue;
    host_.StopCoroutine(botRoutines_[slot]);
    botRoutines_[slot] = 0;
    placeBot(slot);
  }
}

// Unlike finishPendingBots, this drops the bots still on their way instead of seating them.
void RoomMatchmaker::stopPendingWork() {
  host_.CancelInvoke(kStartGameWithBots);
  host_.CancelInvoke(kAddBots);
  host_.CancelInvoke(kStartGameScene);
  if (lobbyWait_) host_.StopCoroutine(lobbyWait_);
  lobbyWait_ = 0;
  for (auto& id : botRoutines_) {
    if (id) host_.StopCoroutine(id);
    id = 0;
  }
}

// Devices other than the master do nothing here and follow events 173 and 174. In a private room
// WaitForNewPlayer returns at once, so a table that is not full simply goes on waiting.
void RoomMatchmaker::checkSeatCount() {
  RoomService* r = room();
  if (!r || !r->isMasterClient()) return;
  GameManager& gm = GameManager::Instance();
  if (gm.currentPlayersCount < gm.requiredPlayers) {
    WaitForNewPlayer();
    log("INVOKE PLAYJOINED");
  } else {
    StartGame();
  }
}

void RoomMatchmaker::StartGame() {
  if (!forming()) return;
  closeRoom();
  host_.CancelInvoke(kStartGameWithBots);
  std::weak_ptr<char> alive = alive_;
  host_.Invoke(kStartGameScene, kFullToLoadSeconds, [this, alive] {
    if (!alive.expired()) startGameScene();
  });
}

void RoomMatchmaker::startGameScene() {
  if (!forming()) return;
  GameManager& gm = GameManager::Instance();
  const bool isPrivate = gm.type == MyGameType::Private;
  // The seats are counted again because a player may have left since StartGame. A private match
  // starts with whoever is there.
  if (gm.currentPlayersCount >= gm.requiredPlayers || isPrivate) {
    LoadGameScene();
    if (RoomService* r = room())
      r->raiseEvent(isPrivate ? match::kStartPrivateMatch : match::kStartPublicMatch, std::monostate{}, true);
  } else {
    // A player left during the last seconds: wait and fill the seats again.
    RoomService* r = room();
    if (r && r->isMasterClient()) WaitForNewPlayer();
  }
}

void RoomMatchmaker::LoadGameScene() {
  GameManager& gm = GameManager::Instance();
  gm.GameScene = kMatchScene;
  if (gm.gameSceneStarted) return;
  // Seating comes before the cancels below, so a timer armed by a bot's arrival is cleared as
  // well.
  finishPendingBots();
  host_.CancelInvoke(kStartGameWithBots);
  host_.CancelInvoke(kAddBots);
  host_.CancelInvoke(kStartGameScene);
  app().scenes().LoadScene(gm.GameScene);
  // From here on forming() is false and a further start event returns at the check above, so the
  // scene is loaded once.
  gm.gameSceneStarted = true;
}

void RoomMatchmaker::OnEvent(uint8_t code, const EventContent& content, int senderId) {
  log(fmt::format("Received event: {} Sender ID: {}", code, senderId));
  RoomService* r = room();
  const RoomSnapshot* snap = r ? r->room() : nullptr;
  switch (code) {
    case match::kStartPrivateMatch:
    case match::kStartPublicMatch: {
      if (!std::holds_alternative<std::monostate>(content)) {
        logError(fmt::format("Event {} with a content ({}): dropped", code, match::describeContent(content)));
        return;
      }
      // Only the room's master starts a public table; any player of a private room may start it.
      if (code == match::kStartPublicMatch && (!snap || snap->masterActorId != senderId)) {
        logError(fmt::format("Event 174 from actor {}, who is not the room's master: dropped", senderId));
        return;
      }
      // Matters for event 171 only; a 174 without a room was already dropped above.
      if (!snap) return;
      LoadGameScene();
      return;
    }
    case match::kBotsAdded: {
      // The master goes on with its own AddBots right after raising the event, so its own copy is
      // ignored.
      if (!r || senderId == r->localPlayer().actorId) return;
      if (!snap || snap->masterActorId != senderId) {
        logError(fmt::format("Event 173 from actor {}, who is not the room's master: dropped", senderId));
        return;
      }
      LoadBots();
      return;
    }
    case match::kReady:
      GameManager::Instance().readyPlayersCount += 1;
      return;
    default:
      return;
  }
}

}  // namespace td
