// GameGUIController: lifecycle and the set-up of a match (seats, screen positions, colours, stake, prizes,
// ready count). Turns, finishing and room events live in game_gui_turns.cc, game_gui_finish.cc and
// game_gui_events.cc.
#include "match/game_gui_controller.h"

#include <fmt/format.h>

#include "board/rule_variant.h"
#include "core/game_manager.h"
#include "core/player_object.h"
#include "core/static_game_variables_controller.h"
#include "core/static_strings.h"
#include "core/user_data_writer.h"
#include "match/player_avatar_controller.h"
#include "match/seat_layout.h"
#include "platform/engine/app.h"
#include "platform/engine/widgets.h"

namespace td {

namespace {

SceneObject* entry(const std::vector<Ref<SceneObject>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[i].get() : nullptr;
}

void tint(SceneObject* o, Color c) {
  if (!o) return;
  if (auto* image = o->GetComponent<Image>()) image->color = c;
}


}  // namespace

RoomService* GameGUIController::room() const { return app().get<RoomService>(); }

std::string GameGUIController::localNick() const {
  if (RoomService* r = room()) return r->localPlayer().nickName;
  return {};
}

void GameGUIController::raise(uint8_t code, const match::EventContent& content) {
  if (RoomService* r = room()) r->raiseEvent(code, content, true);
}

PlayerAvatarController* GameGUIController::panelOf(int i) const {
  if (i < 0 || i >= static_cast<int>(playerObjects.size()) || !playerObjects[i]) return nullptr;
  return componentOf<PlayerAvatarController>(playerObjects[i]->AvatarObject);
}

void GameGUIController::setPhase(match::MatchPhase next) {
  if (next <= phase_) return;  // phases only move forward
  phase_ = next;
  if (next == match::MatchPhase::Finished) held_.clear();
}

// ------------------------------------------------------------------ lifecycle

void GameGUIController::Awake() {
  if (RoomService* r = room()) {
    r->addListener(this);
    for (auto& p : r->playerList()) actorNames_[p.actorId] = p.nickName;
  }
}

void GameGUIController::OnDestroy() {
  if (RoomService* r = room()) r->removeListener(this);
}

void GameGUIController::Update() { held_.pump(); }

void GameGUIController::Start() {
  GameManager& gm = GameManager::Instance();
  // 1. Ready reports needed: a private room starts as soon as two seats are ready.
  requiredToStart = gm.type == MyGameType::Private ? 2 : gm.requiredPlayers;
  // 2. This device is ready.
  raise(match::kReady, match::formatReady());
  // 3. Colours and board angle of this device.
  setUpColors();
  // 4. The stake.
  if (!spectator) takeStake();
  // 5.-7. Seats, sorted so every device has the same player indices.
  buildSeats();
  // 8.-9. Screen positions.
  placeSeats();
  // 10. The first turn goes to the seat matchmaking drew; it is room data, so it is checked.
  currentPlayerIndex = gm.firstPlayerInGame;
  if (currentPlayerIndex < 0 || currentPlayerIndex >= static_cast<int>(playerObjects.size())) {
    app().log().error(fmt::format("First player index {} is outside the {} seats, seat 0 starts",
                                  currentPlayerIndex, playerObjects.size()));
    currentPlayerIndex = 0;
  }
  gm.currentPlayer = playerObjects.empty() ? nullptr : playerObjects[currentPlayerIndex];
  gm.playerObjects = playerObjects;
  // 11. Prizes.
  showPrizes();
  // 12. Rule variant.
  const bool locked = board::variantOf(gm.mode).homeLock;
  if (locked)
    for (auto& seat : playerObjects)
      if (seat->homeLockObjects) seat->homeLockObjects->SetActive(true);
  gm.needToKillOpponentToEnterHome = locked;
  // The dice of the match: this device's chain and commitment (before absent seats are marked left).
  beginDice();
  // 13. Bots are ready; humans who are gone count as ready and have left.
  countReadySeats();
  // 14.
  setPhase(match::MatchPhase::WaitingForReady);
  CheckPlayersIfShouldFinishGame();
  if (!FinishWindowActive()) StartCoroutine(waitForPlayersToStart());
}

void GameGUIController::setUpColors() {
  const int r = app().random().Range(0, 4);
  const auto row = match::colorRow(r);
  for (int i = 0; i < 4; ++i) {
    Color c = colorRed;
    switch (row[i]) {
      case match::SeatColor::Red: c = colorRed; break;
      case match::SeatColor::Green: c = colorGreen; break;
      case match::SeatColor::Blue: c = colorBlue; break;
      case match::SeatColor::Yellow: c = colorYellow; break;
    }
    tint(entry(diceBackgrounds, i), c);
    if (i < static_cast<int>(playersPawnsColors.size()))
      for (auto& o : playersPawnsColors[i].objectsArray) tint(o.get(), c);
    if (i < static_cast<int>(playersPawnsMultiple.size()))
      for (auto& o : playersPawnsMultiple[i].objectsArray) tint(o.get(), c);
  }
  if (auto* b = ludoBoard.get()) b->rect().rotation += match::boardAngle(r);
}

void GameGUIController::takeStake() {
  GameManager& gm = GameManager::Instance();
  writeRecord(match::stakeUpdate(gm.payoutCoins, gm.myPlayerData.GetCoins(), gm.myPlayerData.GetPlayedGamesCount()));
}

void GameGUIController::buildSeats() {
  GameManager& gm = GameManager::Instance();
  currentPlayerIndex = 0;
  if (auto* vars = StaticGameVariablesController::Find()) emojiSprites = vars->emoji;
  myId = localNick();
  // Names and pictures go with the id of the same matchmaking slot, so a slot left empty in the middle
  // cannot shift the names of the seats after it.
  PlayersIDs.clear();
  names.clear();
  avatars.clear();
  if (!spectator) {
    PlayersIDs = {myId};
    names = {gm.nameMy};
    avatars = {gm.avatarMy};
  }
  for (size_t slot = 0; slot < gm.opponentsIDs.size(); ++slot) {
    if (gm.opponentsIDs[slot].empty()) continue;
    PlayersIDs.push_back(gm.opponentsIDs[slot]);
    names.push_back(slot < gm.opponentsNames.size() ? gm.opponentsNames[slot] : std::string());
    avatars.push_back(slot < gm.opponentsAvatars.size() ? gm.opponentsAvatars[slot] : nullptr);
  }
  playerObjects.clear();
  for (size_t i = 0; i < PlayersIDs.size(); ++i)
    playerObjects.push_back(std::make_shared<PlayerObject>(names[i], PlayersIDs[i], avatars[i]));

  match::sortSeats(playerObjects, [](const Seat& s) -> const std::string& { return s->id; });
  for (auto& seat : playerObjects) app().log().info(seat->id);

  ActivePlayersInRoom = static_cast<int>(playerObjects.size());
  app().log().info(fmt::format("ILOSC GRACZY: {}", ActivePlayersInRoom));
  myIndex = spectator ? -1 : GetPlayerPosition(myId);
  if (myIndex < 0) myIndex = 0;
  gm.myPlayerIndex = myIndex;
  // A spectator has nothing to finish: the match ends for it when the last seat is placed.
  if (spectator) iFinished = true;
}

void GameGUIController::placeSeats() {
  const int n = static_cast<int>(playerObjects.size());
  if (n == 3) app().log().info("TRZECH GRACZY");
  const auto used = match::positionsInUse(n, myIndex, SecondPlayerOnDiagonal);
  auto inUse = [&](int pos) { return std::find(used.begin(), used.end(), pos) != used.end(); };
  for (int pos = 0; pos < 4; ++pos) {
    if (auto* panel = entry(Players, pos)) panel->SetActive(false);
    if (!inUse(pos)) {
      if (pos < static_cast<int>(PlayersPawns.size()))
        for (auto& pawn : PlayersPawns[pos].objectsArray)
          if (pawn) pawn->SetActive(false);
      if (auto* dice = entry(PlayersDices, pos)) dice->SetActive(false);
      if (auto* timer = entry(PlayersTimers, pos)) timer->SetActive(false);
    }
  }
  ActivePlayers.clear();
  for (int pos : used) {
    ActivePlayers.push_back(entry(Players, pos));
    if (auto* panel = entry(Players, pos)) panel->SetActive(true);
  }
  for (int k = 0; k < static_cast<int>(used.size()) && n > 0; ++k) {
    const int seatIndex = (myIndex + k) % n;
    const int s = used[k];
    PlayerObject& seat = *playerObjects[seatIndex];
    seat.timer = entry(PlayersTimers, s);
    seat.ChatBubble = entry(PlayersChatBubbles, s);
    seat.ChatBubbleText = entry(PlayersChatBubblesText, s);
    seat.ChatbubbleImage = entry(PlayersChatBubblesImage, s);
    seat.dice = entry(PlayersDices, s);
    seat.pawns.clear();
    if (s < static_cast<int>(PlayersPawns.size())) seat.pawns = PlayersPawns[s].objectsArray;
    for (auto& pawn : seat.pawns)
      if (pawn && board.setPawnPlayerIndex) board.setPawnPlayerIndex(*pawn, seatIndex);
    seat.homeLockObjects = entry(HomeLockObjects, s);
    seat.AvatarObject = ActivePlayers[k];
    if (auto* panel = componentOf<PlayerAvatarController>(seat.AvatarObject)) {
      panel->setName(seat.name);
      panel->setAvatar(seat.avatar);
    }
    if (k > 0)
      if (auto* tap = entry(PlayersAvatarsButton, s))
        if (auto* button = tap->GetComponent<Button>()) {
          button->onClick.RemoveAllListeners();
          const std::string id = seat.id;
          button->onClick.AddListener([this, id] { ButtonClick(id); });
        }
  }
}

void GameGUIController::showPrizes() {
  const auto prizes = match::prizesFor(ActivePlayersInRoom, GameManager::Instance().payoutCoins);
  firstPlacePrize = prizes.first;
  secondPlacePrize = prizes.second;
  if (auto* t = componentOf<Text>(firstPrizeText)) t->text = std::to_string(firstPlacePrize);
  if (auto* t = componentOf<Text>(secondPrizeText)) t->text = std::to_string(secondPlacePrize);
  if (secondPlacePrize == 0 && SecondPrizeObject) {
    SecondPrizeObject->SetActive(false);
    if (firstPrizeObject) firstPrizeObject->rect().anchoredPosition = SecondPrizeObject->rect().anchoredPosition;
  }
}

void GameGUIController::countReadySeats() {
  GameManager& gm = GameManager::Instance();
  for (auto& seat : playerObjects)
    if (PlayerObject::isBotId(seat->id)) gm.readyPlayersCount += 1;
  std::vector<RoomPlayer> inRoom;
  if (RoomService* r = room()) inRoom = r->playerList();
  for (int i = 0; i < static_cast<int>(playerObjects.size()); ++i) {
    const std::string& id = playerObjects[i]->id;
    // The local seat is present by definition (an offline match has no room to list it).
    if (PlayerObject::isBotId(id) || id == myId) continue;
    bool present = std::any_of(inRoom.begin(), inRoom.end(), [&](const RoomPlayer& p) { return p.nickName == id; });
    if (present) continue;
    gm.readyPlayersCount += 1;
    app().log().info(fmt::format("Ready players: {}", gm.readyPlayersCount));
    setPlayerDisconnected(i);
  }
}

Routine GameGUIController::waitForPlayersToStart() {
  for (;;) {
    GameManager& gm = GameManager::Instance();
    app().log().info(fmt::format("Waiting for players {} - {}", gm.readyPlayersCount, requiredToStart));
    co_await WaitForSeconds{0.1f};
    if (FinishWindowActive()) co_return;
    // The first throw needs the dice opened by every human seat still playing.
    if (GameManager::Instance().readyPlayersCount >= requiredToStart && dice_.ready()) {
      setPhase(match::MatchPhase::Playing);
      SetTurn();
      co_return;
    }
  }
}

// ------------------------------------------------------------------ record

void GameGUIController::writeRecord(const match::RecordUpdate& update) {
  if (update.empty()) return;
  std::map<std::string, std::string> changes(update.begin(), update.end());
  GameManager& gm = GameManager::Instance();
  if (auto* writer = app().get<UserDataWriter>()) {
    writer->UpdateUserData(gm.myPlayerData, changes);
    return;
  }
  // No session layer on this device (a test without sign-in): keep the loaded copy right at least.
  app().log().error("No record writer: the change stays on this device");
  for (auto& [key, value] : changes)
    if (!gm.myPlayerData.replaceLoadedValue(key, value) && gm.myPlayerData.data) (*gm.myPlayerData.data)[key] = value;
}

}  // namespace td
