// A small match device for the turn-manager tests: an App with a fake room (records what is raised, holds a
// player list), a fake board controller (counts the turn calls), a record writer that keeps the changes, and
// the match's own objects built by buildMatchHud with plain objects for dice and pawns.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "core/user_data_writer.h"
#include "match/fair_dice.h"
#include "match/game_gui_controller.h"
#include "match/match_hud.h"
#include "match/player_avatar_controller.h"
#include "platform/engine/engine.h"
#include "platform/services/room_service.h"

namespace td::testing {

struct Raised {
  uint8_t code;
  EventContent content;
};

class FakeRoom : public RoomService {
 public:
  std::vector<RoomPlayer> players;
  RoomPlayer me;
  std::vector<Raised> raised;
  bool left = false;
  const RoomSnapshot* room() const override {
    snapshot_.players = players;
    return &snapshot_;
  }
  RoomPlayer localPlayer() const override { return me; }
  bool raiseEvent(uint8_t code, const EventContent& content, bool) override {
    raised.push_back({code, content});
    return true;
  }
  bool leaveRoom() override {
    left = true;
    return true;
  }
  int count(uint8_t code) const {
    int n = 0;
    for (auto& r : raised) n += r.code == code;
    return n;
  }

 private:
  mutable RoomSnapshot snapshot_;
};

class FakeBoard : public Component, public IMiniGame {
 public:
  int myTurns = 0, opponentTurns = 0, botTurns = 0;
  void setMyTurn() override { ++myTurns; }
  void setOpponentTurn() override { ++opponentTurns; }
  void CheckShot() override {}
  void BotTurn(bool) override { ++botTurns; }
  const Lifetime& lifetime() const override { return Component::lifetime(); }
};

class KeepingWriter : public UserDataWriter {
 public:
  std::vector<std::map<std::string, std::string>> writes;
  void UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes) override {
    writes.push_back(changes);
    for (auto& [k, v] : changes) record.replaceLoadedValue(k, v);
  }
};

struct SeatEntry {
  std::string id;
  bool present = true;  // in the room when the match starts (bots never are)
};

// One device. `me` is the local id; `opponents` are the matchmaking slots in this device's order.
class MatchDevice {
 public:
  MatchDevice(const std::string& me, const std::vector<SeatEntry>& opponents, MyGameType type = MyGameType::FourPlayer,
              int stake = 1000, uint64_t seed = 1)
      : app(App::Options{.seed = seed, .name = me}) {
    App::Scope scope(app);
    log = std::make_unique<MemoryLogSink>(app.log());
    room = std::make_shared<FakeRoom>();
    writer = std::make_shared<KeepingWriter>();
    app.provide<RoomService>(room);
    app.provide<UserDataWriter>(writer);
    int actor = 1;
    room->me = {actor++, me, me};
    room->players.push_back(room->me);
    GameManager& gm = GameManager::Instance();
    gm.type = type;
    gm.payoutCoins = stake;
    gm.requiredPlayers = static_cast<int>(opponents.size()) + 1;
    gm.nameMy = "Name " + me;
    gm.myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "10000"}, {"TotalEarnings", "50000"},
                                                        {"GamesPlayed", "10"}, {"TwoPlayerWins", "3"},
                                                        {"FourPlayerWins", "4"}});
    gm.opponentsIDs = std::vector<std::string>(3);
    gm.opponentsNames = std::vector<std::string>(3);
    gm.opponentsAvatars = std::vector<Picture>(3);
    for (size_t i = 0; i < opponents.size(); ++i) {
      gm.opponentsIDs[i] = opponents[i].id;
      gm.opponentsNames[i] = "Name " + opponents[i].id;
      if (opponents[i].present && opponents[i].id.find("_BOT") == std::string::npos)
        room->players.push_back({actor++, opponents[i].id, opponents[i].id});
    }
    SceneObject& scene = app.scenes().CreateRoot("GameScene");
    SceneObject& boardObject = scene.AddChild("GameSpecific");
    board = &boardObject.AddComponent<FakeBoard>();
    gm.miniGame = static_cast<IMiniGame*>(board);
    MatchHudParts parts;
    for (int pos = 0; pos < 4; ++pos) {
      parts.dice[pos] = &scene.AddChild("Dice" + std::to_string(pos));
      for (int p = 0; p < 4; ++p)
        parts.pawns[pos].objectsArray.emplace_back(&scene.AddChild("Pawn" + std::to_string(pos) + std::to_string(p)));
      parts.homeLocks[pos] = &scene.AddChild("Lock" + std::to_string(pos));
      parts.homeLocks[pos]->SetActive(false);
    }
    hud = buildMatchHud(scene, parts);
    gui = hud.gui;
    gui->board.removePawn = [this](SceneObject& pawn) { removedPawns.push_back(pawn.name()); };
    gui->board.applyRemoteEvent = [this](uint8_t code, const EventContent& c) { applied.push_back({code, c}); };
    gui->board.busy = [this] { return boardBusy; };
  }

  // Runs frames of 1/60 s.
  void run(double seconds) { app.run(seconds); }
  // Set-up, then every seat counted ready, then the first turn.
  void start(int firstPlayer = 0) {
    {
      App::Scope scope(app);
      GameManager::Instance().firstPlayerInGame = firstPlayer;
    }
    app.tick(1.0 / 60);  // Start: the set-up
    App::Scope scope(app);
    openDiceOfOthers();
    GameManager::Instance().readyPlayersCount = 99;
    app.run(0.2);
  }
  GameManager& gm() { return app.instance<GameManager>(); }
  int seatOf(const std::string& id) const { return gui->GetPlayerPosition(id); }
  int actorOf(const std::string& id) const {
    for (auto& p : room->players)
      if (p.nickName == id) return p.actorId;
    return 99;
  }
  // The other human seats in the room open their dice as their devices would (events 60 and 61).
  void openDiceOfOthers() {
    for (auto& p : room->players) {
      if (p.nickName == room->me.nickName) continue;
      const int seat = seatOf(p.nickName);
      if (seat < 0) continue;
      Random r(static_cast<uint64_t>(std::hash<std::string>{}(p.nickName)));
      auto [it, fresh] = chains.try_emplace(p.nickName, r, 64);
      receive(match::kDiceCommitment, match::formatDiceOpening({seat, match::toHex(it->second.commitment())}), p.nickName);
    }
    for (auto& [id, chain] : chains)
      receive(match::kDiceKey, match::formatDiceOpening({seatOf(id), match::toHex(chain.key())}), id);
  }
  // A throw of `id`'s seat that checks out on this device as its dice stand now.
  EventContent throwOf(const std::string& id) {
    match::FairDice now = gui->dice();
    const match::DiceThrow t = now.ownThrow(seatOf(id), chains.at(id));
    return match::formatDiceThrown({t.value, t.seat, t.seatThrow, match::toHex(*t.reveal)});
  }
  // An event arriving from the device of `fromId`.
  void receive(uint8_t code, EventContent content, const std::string& fromId) {
    App::Scope scope(app);
    gui->onEvent(code, content, actorOf(fromId));
  }
  PlayerAvatarController* panel(const std::string& id) { return gui->panelOf(seatOf(id)); }

  App app;
  std::unique_ptr<MemoryLogSink> log;
  std::shared_ptr<FakeRoom> room;
  std::shared_ptr<KeepingWriter> writer;
  FakeBoard* board = nullptr;
  MatchHud hud;
  GameGUIController* gui = nullptr;
  std::map<std::string, match::DiceChain> chains;  // of the other human seats, by id
  std::vector<std::string> removedPawns;
  std::vector<Raised> applied;
  bool boardBusy = false;
};

}  // namespace td::testing
