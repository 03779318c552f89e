// RoomMatchmaker: the search for a public room, room creation, private rooms and the opponent slots.
// Bots, the start of the match and the room events live in room_matchmaker_start.cc.
#include "online/room_matchmaker.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/game_manager.h"
#include "core/static_game_variables_controller.h"
#include "match/bot_plan.h"
#include "online/control_avatars.h"
#include "online/match_key.h"
#include "online/opponent_record.h"
#include "online/session_manager.h"
#include "online/private_room_code.h"
#include "online/room_properties.h"
#include "online/set_my_data.h"
#include "platform/engine/app.h"
#include "platform/services/backend_service.h"

namespace td {

namespace {

// Which matchmaker belongs to an App (at most one session manager exists at a time).
struct ActiveMatchmaker {
  RoomMatchmaker* value = nullptr;
};

// "2026-12-22 23:08:06" from 100 ns ticks since 0001-01-01.
std::string localDateTime(int64_t ticks) {
  // One second is 10,000,000 ticks; the fraction is dropped.
  int64_t seconds = ticks / 10'000'000;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Days since 0001-01-01 to a civil date (proleptic Gregorian), shifted to an era starting 0000-03-01.
  int64_t z = days + 306;  // 0001-01-01 is day 306 after 0000-03-01
  const int64_t era = z / 146097;
  // Day within the 400-year era, 0 to 146096. Starting years in March puts the leap day last, so
  // it does not shift the months before it.
  const int64_t doe = z - era * 146097;
  // Year within the era, 0 to 399. The three corrections take out the leap days before dividing by
  // 365, so that the last day of a leap year does not count as the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0; five months from March on have 153 days. Tick 0 gives z = 306,
  // doy = 306, mp = 1532 / 153 = 10, d = 306 - 306 + 1 = 1 and m = 1.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, so tick 0 moves from year
  // 0 to 0001-01-01.
  if (m <= 2) ++y;
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", y, m, d, rest / 3600, rest / 60 % 60, rest % 60);
}

}  // namespace

RoomMatchmaker::RoomMatchmaker(Component& host, std::function<bool()> lobbyReady,
                               std::function<std::vector<Picture>()> botAvatars)
    : host_(host), lobbyReady_(std::move(lobbyReady)), botAvatars_(std::move(botAvatars)) {
  // The newest matchmaker of an App takes the place of an earlier one.
  host_.app().instance<ActiveMatchmaker>().value = this;
}

RoomMatchmaker::~RoomMatchmaker() {
  stopPendingWork();
  auto& active = host_.app().instance<ActiveMatchmaker>();
  // A newer matchmaker may have registered before this one is destroyed; its entry must stay.
  if (active.value == this) active.value = nullptr;
}

RoomMatchmaker* RoomMatchmaker::current() {
  App* app = App::currentOrNull();
  if (!app) return nullptr;
  if (auto* active = app->get<ActiveMatchmaker>(); active && active->value) return active->value;
  // The session manager makes its matchmaker on first use.
  if (SessionManager* session = app->instance<GameManager>().sessionManager.get()) return &session->matchmaking();
  return nullptr;
}

App& RoomMatchmaker::app() const { return host_.app(); }
RoomService* RoomMatchmaker::room() const { return app().get<RoomService>(); }
BackendService* RoomMatchmaker::backend() const { return app().get<BackendService>(); }
// Null when no matchmaking screen is registered, so callers test it; onPlayerDisconnected and
// onMasterClientSwitched also use this to tell whether that screen is up.
ControlAvatars* RoomMatchmaker::screen() const { return GameManager::Instance().controlAvatars.get(); }
void RoomMatchmaker::log(const std::string& line) const { app().log().info(line); }
void RoomMatchmaker::logError(const std::string& line) const { app().log().error(line); }

std::string RoomMatchmaker::localNick() const {
  RoomService* r = room();
  return r ? r->localPlayer().nickName : std::string();
}

int RoomMatchmaker::humansInRoom() const {
  RoomService* r = room();
  const RoomSnapshot* snap = r ? r->room() : nullptr;
  // Outside a room there is no snapshot and the count is 0, which makes the comparisons with
  // player numbers simply fail.
  return snap ? static_cast<int>(snap->players.size()) : 0;
}

bool RoomMatchmaker::forming() const {
  RoomService* r = room();
  // True from entering a room until the game scene starts.
  return r && r->inRoom() && !GameManager::Instance().gameSceneStarted;
}

void RoomMatchmaker::closeRoom() {
  if (RoomService* r = room()) {
    // Closed and hidden are separate settings: the first concerns joining, the second listing.
    r->setRoomOpen(false);
    r->setRoomVisible(false);
  }
}

// ------------------------------------------------------------------ search

void RoomMatchmaker::startRandomGame() {
  if (SetMyData* screenData = SetMyData::published()) {
    screenData->MatchPlayer();
    screenData->setBackButton(true);
  }
  JoinRoomAndStartGame();
}

void RoomMatchmaker::afterLobby(std::function<void()> then) {
  // One wait exists at a time: a new request replaces the pending one, whose action then never
  // runs.
  if (lobbyWait_) host_.StopCoroutine(lobbyWait_);
  lobbyWait_ = 0;
  // In the lobby already: at once (a routine is only started when it has something to wait for).
  if (lobbyReady_()) {
    then();
    return;
  }
  lobbyWait_ = host_.StartCoroutine(lobbyWait(std::move(then)));
}

Routine RoomMatchmaker::lobbyWait(std::function<void()> then) {
  while (!lobbyReady_()) co_await WaitForSeconds{kLobbyPollSeconds};
  // Cleared before then(), because the action may lead back into afterLobby, which would otherwise
  // find this handle and stop the routine it is running in.
  lobbyWait_ = 0;
  then();
}

void RoomMatchmaker::JoinRoomAndStartGame() {
  GameManager& gm = GameManager::Instance();
  // Worked out now and copied into the action, so a change of mode or stake during the lobby wait
  // does not alter this search.
  const Properties expected = online::publicSearchProperties(online::matchKey(gm.mode, gm.type, gm.payoutCoins));
  imReady = true;
  // A new search must not have its answer swallowed by a cancellation of an earlier one.
  searchCancelled_ = false;
  afterLobby([this, expected] {
    if (RoomService* r = room()) r->joinRandomRoom(expected, 0);
  });
}

void RoomMatchmaker::cancelSearch() {
  imReady = false;
  RoomService* r = room();
  // A request already sent cannot be taken back here, so its answer has to be caught when it
  // arrives. A search still waiting for the lobby has sent nothing; stopping the routine is
  // enough, and the flag stays false.
  const bool requestInFlight = r && r->state() == RoomClientState::Joining;
  if (lobbyWait_) host_.StopCoroutine(lobbyWait_);
  lobbyWait_ = 0;
  creating_ = Creating::Nothing;
  searchCancelled_ = requestInFlight;
}

// Each handler of a join or create answer asks this before acting, and returns at once on true.
// The flag is cleared on the way, so one cancellation swallows one answer. An answer that put the
// player into a room also has to be undone by leaving it.
bool RoomMatchmaker::cancelledAnswer(bool enteredRoom) {
  if (!searchCancelled_) return false;
  searchCancelled_ = false;
  log("The search was cancelled");
  if (enteredRoom)
    if (RoomService* r = room()) r->leaveRoom();
  return true;
}

void RoomMatchmaker::onRandomJoinFailed(RoomErrorCode, const std::string&) {
  if (cancelledAnswer(false)) return;
  // No room matched the search, so this player opens one with the same key for others to find.
  createPublicRoom();
}

void RoomMatchmaker::createPublicRoom() {
  GameManager& gm = GameManager::Instance();
  const std::string key = online::matchKey(gm.mode, gm.type, gm.payoutCoins);
  // The creator draws the bot plan and the first player, and they travel in the room's options.
  // Devices that enter read them in onJoinedRoom instead of drawing their own.
  const std::string plan = match::generateBotMoves(app().random(), gm.playerTime);
  // The upper bound is exclusive: two required players give 0 or 1. The max keeps the range
  // non-empty, so a required count of 0 gives 0.
  const int firstPlayer = app().random().Range(0, std::max(1, gm.requiredPlayers));
  const RoomOptions options = online::publicRoomOptions(key, plan, firstPlayer, gm.requiredPlayers);
  log(fmt::format("Create Room: {}{}{}", online::modeName(gm.mode), online::typeName(gm.type), gm.payoutCoins));
  // Set before the request, since createFailed uses it to choose the kind of retry.
  creating_ = Creating::PublicRoom;
  afterLobby([this, options] {
    // No name is passed: a public room is found by its properties, not by a code.
    if (RoomService* r = room()) r->createRoom(std::nullopt, options);
  });
}

void RoomMatchmaker::CreatePrivateRoom() {
  GameManager& gm = GameManager::Instance();
  gm.JoinedByID = false;
  const RoomOptions options = online::privateRoomOptions(gm.payoutCoins, gm.mode);
  const std::string code = online::drawPrivateRoomCode(app().random());
  log("Private room name: " + code);
  creating_ = Creating::PrivateRoom;
  searchCancelled_ = false;
  // Sent at once, without the lobby wait that public rooms go through.
  if (RoomService* r = room()) r->createRoom(code, options);
}

void RoomMatchmaker::onCreateRoomFailed(RoomErrorCode, const std::string& message) {
  log("Failed to create room");
  if (!message.empty()) log(message);
  // Tested before createFailed, so a cancelled attempt neither counts as a refusal nor starts a
  // retry.
  if (cancelledAnswer(false)) return;
  createFailed();
}

// A private room whose code was taken gets a new code; a public room that could not be made sends the
// player back to the search (it must stay a public room, findable by its key and carrying a bot plan).
// Refusals in a row end with the join-failed window instead of asking the service forever.
void RoomMatchmaker::createFailed() {
  // Saved before it is cleared, because the choice at the end still needs it and the retry sets
  // its own value.
  const Creating what = creating_;
  creating_ = Creating::Nothing;
  // Counted before the test, so the refusal that reaches kMaxCreateAttempts is the one that gives
  // up. onCreatedRoom also zeroes the counter, which keeps it to refusals in a row.
  if (++createFailures_ >= kMaxCreateAttempts) {
    logError(fmt::format("Room creation refused {} times in a row: giving up", createFailures_));
    createFailures_ = 0;
    if (ControlAvatars* s = screen()) s->ShowJoinFailed("Failed to create room");
    return;
  }
  // Goes back through the search, so a room opened by someone else in the meantime is joined
  // before another creation is tried.
  if (what == Creating::PublicRoom) JoinRoomAndStartGame();
  else CreatePrivateRoom();
}

void RoomMatchmaker::onCreatedRoom() {
  log("OnCreatedRoom");
  creating_ = Creating::Nothing;
  createFailures_ = 0;
  // Set before onJoinedRoom runs, which uses it to tell the creator from a player who entered.
  roomOwner = true;
  GameManager& gm = GameManager::Instance();
  gm.roomOwner = true;
  gm.currentPlayersCount = 1;
  // The room's name is known once the room is entered, which the service reports next.
  showRoomName_ = true;
}

void RoomMatchmaker::showRoomName(const std::string& name) {
  showRoomName_ = false;
  // Without a screen the name is kept in the GameManager, so it is not lost.
  if (ControlAvatars* s = screen()) s->updateRoomID(name);
  else GameManager::Instance().privateRoomID = name;
}

// ------------------------------------------------------------------ entering a room

void RoomMatchmaker::onJoinedRoom() {
  log("OnJoinedRoom");
  GameManager& gm = GameManager::Instance();
  RoomService* r = room();
  const RoomSnapshot* snap = r ? r->room() : nullptr;
  if (!snap) return;
  // Comes before the room's values are copied, so a cancelled search leaves the GameManager's
  // match settings alone.
  if (cancelledAnswer(true)) return;
  if (showRoomName_) showRoomName(snap->name);

  // 1. What the room says.
  const online::RoomEntry entry = online::readRoomEntry(snap->customProperties);
  for (auto& problem : entry.problems) logError(problem);
  // A room that names no usable mode leaves the mode chosen on this device in force.
  if (entry.mode) gm.mode = *entry.mode;
  if (entry.botPlan) {
    std::string why;
    if (auto plan = match::extractBotMoves(*entry.botPlan, &why)) {
      gm.botDiceValues = std::move(plan->diceValues);
      gm.botDelays = std::move(plan->delays);
    } else {
      // Every device of the room reads the same text, so all of them end with the same empty plan
      // rather than each keeping whatever an earlier room left.
      logError("Room bot plan refused: " + why);
      gm.botDiceValues.clear();
      gm.botDelays.clear();
    }
  }
  gm.firstPlayerInGame = entry.firstPlayer;

  // 2.
  gm.avatarOpponent = nullptr;
  const int players = static_cast<int>(snap->players.size());
  log(fmt::format("Players in room {}", players));
  gm.currentPlayersCount = 1;
  if (ControlAvatars* s = screen()) s->setCancelButton();

  // 3.
  if (players == 1) {
    gm.roomOwner = true;
    // Alone in the room, this device starts the wait for an opponent; onPlayerConnected cancels
    // the bot timer when someone arrives.
    WaitForNewPlayer();
  } else if (players >= gm.requiredPlayers) {
    // With two required players, the second to enter finds players == 2 and closes the room
    // against a third.
    closeRoom();
  }

  // 4. The players already here take the slots in their order of entry.
  if (!roomOwner) {
    if (gm.backButtonMatchPlayers) gm.backButtonMatchPlayers->SetActive(false);
    // The creator skips this and learns of its opponents one at a time through onPlayerConnected.
    for (const RoomPlayer& p : r->otherPlayers()) seatOpponent(p);
  }
}

void RoomMatchmaker::onJoinRoomFailed(RoomErrorCode, const std::string& message) {
  log("Failed to join room");
  if (cancelledAnswer(false)) return;
  GameManager& gm = GameManager::Instance();
  // A private room was asked for by its code, so no other room will do and the player is told. A
  // public search simply starts again.
  if (gm.type == MyGameType::Private) {
    if (ControlAvatars* s = screen()) s->ShowJoinFailed(message);
  } else {
    startRandomGame();
  }
}

void RoomMatchmaker::onPlayerConnected(const RoomPlayer& player) {
  GameManager& gm = GameManager::Instance();
  // A human has arrived, so the timer that would fill the room with bots must not fire.
  host_.CancelInvoke(kStartGameWithBots);
  log("New player joined " + player.nickName);
  log(fmt::format("Players Count: {}", gm.currentPlayersCount));
  if (humansInRoom() >= gm.requiredPlayers) closeRoom();
  if (ControlAvatars* s = screen()) s->setStartButtonPrivate(true);
  seatOpponent(player);
}

void RoomMatchmaker::onPlayerDisconnected(const RoomPlayer& player) {
  GameManager& gm = GameManager::Instance();
  gm.opponentDisconnected = true;
  ControlAvatars* s = screen();
  if (!s) return;  // during a match the match flow handles it
  log("PLAYER DISCONNECTED " + player.nickName);
  // Starting a private match takes at least two humans, this player included.
  s->setStartButtonPrivate(humansInRoom() >= 2);
  auto it = std::find(gm.opponentsIDs.begin(), gm.opponentsIDs.end(), player.nickName);
  // Free slots hold an empty id, so a player without a nick name would match a free slot and must
  // be sorted out here.
  if (it == gm.opponentsIDs.end() || player.nickName.empty()) {
    log("The player who left held no slot");
    return;
  }
  // The distance from the start of the list is the slot number, the same index that names and
  // avatars use.
  s->PlayerDisconnected(static_cast<int>(it - gm.opponentsIDs.begin()));
}

void RoomMatchmaker::onMasterClientSwitched(const RoomPlayer& newMaster) {
  GameManager& gm = GameManager::Instance();
  ControlAvatars* s = screen();
  // The screen test limits this to the time before the match: without a screen, a change of master
  // in a private room goes on to the check below.
  if (s && gm.type == MyGameType::Private) {
    // A private room dies with its creator.
    if (RoomService* r = room()) r->leaveRoom();
    s->ShowJoinFailed("Room closed");
    return;
  }
  // The waiting for players was the old master's job, so the device that takes over starts it
  // anew.
  if (newMaster.nickName == localNick()) {
    log("Im new master client");
    WaitForNewPlayer();
  }
}

void RoomMatchmaker::onLeftRoom() {
  log("OnLeftRoom called");
  // Nothing of the room that was left may fire later: no bot timer, no bots on their way, no start.
  stopPendingWork();
  showRoomName_ = false;
  roomOwner = false;
  GameManager& gm = GameManager::Instance();
  gm.roomOwner = false;
  gm.resetAllData();
}

void RoomMatchmaker::onRoomPropertiesChanged(const Properties&) {
  log("Custom properties changed: " + localDateTime(app().clock().wallTicks()));
}

// ------------------------------------------------------------------ opponent slots

int RoomMatchmaker::GetFirstFreeSlot() const {
  const auto& ids = GameManager::Instance().opponentsIDs;
  for (int i = 0; i < static_cast<int>(ids.size()); ++i)
    if (ids[i].empty()) return i;
  return -1;
}

void RoomMatchmaker::seatOpponent(const RoomPlayer& player) {
  GameManager& gm = GameManager::Instance();
  // An empty id stored in a slot would leave it looking free, and the next player would be given
  // the same one.
  if (player.nickName.empty()) {
    logError("A room player without a nick name gets no slot");
    return;
  }
  // Guards against a player reported twice, once in the list read on entry and once by
  // onPlayerConnected, taking two slots.
  if (std::find(gm.opponentsIDs.begin(), gm.opponentsIDs.end(), player.nickName) != gm.opponentsIDs.end()) {
    log("Player " + player.nickName + " already holds a slot");
    return;
  }
  const int slot = GetFirstFreeSlot();
  if (slot < 0) {
    logError("No free opponent slot for " + player.nickName);
    return;
  }
  // The id is stored before the request: it reserves the slot against the next player, and
  // fillSlotFromRecord compares it with the record's owner.
  gm.opponentsIDs[slot] = player.nickName;
  requestOpponentRecord(slot, player.nickName);
}

void RoomMatchmaker::requestOpponentRecord(int slot, const std::string& playerId) {
  BackendService* b = backend();
  if (!b) {
    logError("Get user data error: no backend");
    return;
  }
  // The answer may come after this matchmaker is destroyed. The weak pointer expires with alive_,
  // and the callbacks test it before touching `this`.
  std::weak_ptr<char> alive = alive_;
  b->getUserData(
      playerId,
      [this, alive, slot, playerId](const UserData& record) {
        if (alive.expired()) return;
        fillSlotFromRecord(slot, playerId, record);
      },
      [this, alive](const ServiceError& e) {
        if (alive.expired()) return;
        logError("Get user data error: " + e.message);
      });
}

void RoomMatchmaker::fillSlotFromRecord(int slot, const std::string& playerId, const UserData& record) {
  GameManager& gm = GameManager::Instance();
  // The slot may have been given up (the player left, the room was left) while the record travelled.
  if (gm.opponentsIDs[slot] != playerId) {
    log("Record of " + playerId + " arrived after the player left its slot");
    return;
  }
  auto profile = online::readOpponentRecord(record);
  // The slot keeps its id, but opponentShown is not reached, so the screen is never told that this
  // player joined.
  if (!profile) {
    log("ERROR");
    return;
  }
  if (!profile->problem.empty()) logError("Record of " + playerId + ": " + profile->problem);
  getOpponentData(slot, profile->name, profile->downloadAvatar(), profile->avatarIndex, profile->avatarUrl,
                  playerId);
}

void RoomMatchmaker::getOpponentData(int slot, const std::string& name, bool socialAvatar, int avatarIndex,
                                     const std::string& avatarUrl, const std::string& playerId) {
  GameManager& gm = GameManager::Instance();
  // The name is stored before the picture is fetched, so it is already there when opponentShown
  // runs, on either path.
  gm.opponentsNames[slot] = name;
  if (socialAvatar && !avatarUrl.empty()) {
    // opponentShown is left to the download's callback, so the player appears together with the
    // picture.
    loadImageOpponent(avatarUrl, slot, playerId);
    return;
  }
  log(fmt::format("GET OPPONENT DATA: {}", avatarIndex));
  if (auto* vars = StaticGameVariablesController::Find()) gm.opponentsAvatars[slot] = vars->avatarAt(avatarIndex);
  opponentShown(slot, playerId);
}

void RoomMatchmaker::loadImageOpponent(const std::string& url, int slot, const std::string& playerId) {
  std::weak_ptr<char> alive = alive_;
  app().platform().downloadPicture(url, [this, alive, slot, playerId](Picture picture) {
    if (alive.expired()) return;
    GameManager& gm = GameManager::Instance();
    // The slot may have changed hands during the download; without this test the picture would
    // land on another player.
    if (gm.opponentsIDs[slot] != playerId) return;
    if (!picture) {
      log("Opponent picture could not be downloaded, avatar 0 shown");
      // A failed download still goes on to opponentShown, so a broken picture does not keep the
      // opponent from joining. If the controller is missing too, the picture stays empty.
      if (auto* vars = StaticGameVariablesController::Find()) picture = vars->avatarAt(0);
    }
    gm.opponentsAvatars[slot] = picture;
    gm.avatarOpponent = picture;
    opponentShown(slot, playerId);
  });
}

void RoomMatchmaker::opponentShown(int slot, const std::string& playerId) {
  // The last step of both picture paths. If the screen has gone, the slot's data is kept and
  // nothing is announced.
  if (ControlAvatars* s = screen()) s->PlayerJoined(slot, playerId);
}

}  // namespace td
