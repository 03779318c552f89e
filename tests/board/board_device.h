// One device of a match board for the scene tests: an App on the virtual clock with the board built by
// buildBoard, seats wired as the turn manager wires them, a recording stand-in for the turn manager that
// hands turns on as the real one does, and a room that carries events to the other devices of the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/board_builder.h"
#include "board/game_dice_controller.h"
#include "board/ludo_game_controller.h"
#include "board/ludo_pawn_controller.h"
#include "board/rule_variant.h"
#include "board/turn_manager.h"
#include "core/game_manager.h"
#include "core/player_object.h"
#include "match/match_events.h"
#include "match/seat_layout.h"
#include "platform/engine/engine.h"
#include "platform/services/room_service.h"
#include "test_support.h"

namespace td::board::testing {

using td::testing::kFrame;

// A room that hands every raised event to the other devices' rooms, between their frames.
class FakeRoom : public RoomService {
 public:
  FakeRoom(App& app, int actor, std::string nick) : app_(app), actor_(actor), nick_(std::move(nick)) {}
  struct Raised {
    uint8_t code;
    EventContent content;
    double time;
  };
  bool raiseEvent(uint8_t code, const EventContent& content, bool) override {
    raised.push_back({code, content, app_.time()});
    for (FakeRoom* peer : peers)
      peer->app_.post([peer, code, content, actor = actor_] { peer->deliver(code, content, actor); });
    return true;
  }
  RoomPlayer localPlayer() const override { return {actor_, nick_, nick_}; }
  void deliver(uint8_t code, const EventContent& content, int sender) {
    forEachListener([&](RoomServiceListener& l) { l.onEvent(code, content, sender); });
  }
  // Raised texts of one code, in order.
  std::vector<std::string> texts(uint8_t code) const {
    std::vector<std::string> out;
    for (const Raised& r : raised)
      if (r.code == code)
        if (auto* t = std::get_if<std::string>(&r.content)) out.push_back(*t);
    return out;
  }
  std::vector<FakeRoom*> peers;
  std::vector<Raised> raised;

 private:
  App& app_;
  int actor_;
  std::string nick_;
};

// Stands in for the turn manager: records every call with its time and, unless told otherwise, hands the
// turn on as the match's turn manager does (a local turn's end is sent as event 172, a remote human's comes
// with it, a bot's is passed on at once; a finished seat is skipped).
class TurnDouble : public Component, public ITurnManager, public RoomServiceListener {
 public:
  struct Call {
    std::string name;
    double time;
  };
  std::vector<Call> calls;
  int current = 0;
  bool autoPass = true;
  std::set<int> finishedSeats;
  bool over = false;
  std::vector<std::string> boardAtHandOver;  // the board's snapshot text each time a turn is handed on

  int GetCurrentPlayerIndex() const override { return current; }
  void PauseTimers() override { note("PauseTimers"); }
  void restartTimer() override { note("restartTimer"); }
  void SendFinishTurn() override {
    note("SendFinishTurn");
    if (autoPass) pass(true);
  }
  void FinishedGame() override {
    note("FinishedGame");
    finishedSeats.insert(current);
    if (autoPass) pass(true);
  }
  void PlayMyTurnSound() override { note("PlayMyTurnSound"); }
  void TurnLost(LostTurn why) override { note(why == LostTurn::ThirdSix ? "TurnLost:ThirdSix" : "TurnLost:Time"); }
  void onEvent(uint8_t code, const EventContent& content, int) override {
    if (code == match::kTurnOver)
      if (auto* i = std::get_if<int32_t>(&content); i && *i == current && autoPass) pass(false);
  }

  int count(const std::string& name) const {
    int n = 0;
    for (const Call& c : calls) n += c.name == name;
    return n;
  }
  double lastTime(const std::string& name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->name == name) return it->time;
    return -1;
  }

  // Gives the turn to the seat at `current`.
  void start() {
    auto& gm = GameManager::Instance();
    gm.currentPlayer = gm.playerObjects[current];
    IMiniGame* board = gm.miniGame.get();
    if (!board) return;
    if (current == gm.myPlayerIndex && !gm.currentPlayer->isBot)
      board->setMyTurn();
    else if (gm.currentPlayer->isBot)
      board->BotTurn(true);
  }

 private:
  void note(const std::string& name) { calls.push_back({name, app().time()}); }
  void pass(bool fromHere) {
    auto& gm = GameManager::Instance();
    const int n = static_cast<int>(gm.playerObjects.size());
    const bool localTurn = current == gm.myPlayerIndex && !gm.playerObjects[current]->isBot;
    if (localTurn && fromHere)
      if (RoomService* room = app().get<RoomService>()) room->raiseEvent(match::kTurnOver, int32_t{current}, true);
    if (auto* board = dynamic_cast<LudoGameController*>(gm.miniGame.get()))
      boardAtHandOver.push_back(board->snapshot().text());
    if (n - static_cast<int>(finishedSeats.size()) < 2) {
      over = true;
      return;
    }
    do current = (current + 1) % n;
    while (finishedSeats.count(current));
    start();
    if (localTurn)
      if (IMiniGame* board = gm.miniGame.get()) board->setOpponentTurn();
  }
};

struct DeviceSetup {
  std::string name = "device";
  uint64_t seed = 1;
  MyGameMode mode = MyGameMode::Classic;
  std::vector<std::string> ids;  // seats in player-index order; "_BOT<n>" for bots
  int myIndex = 0;
  bool room = true;
  bool listen = true;  // the board listens to the room itself
  std::vector<int> botDice;
  std::vector<float> botDelays;
};

class Device {
 public:
  explicit Device(DeviceSetup setup)
      : setup_(std::move(setup)), app(App::Options{.seed = setup_.seed, .name = setup_.name}) {
    App::Scope scope(app);
    sinkId_ = app.log().addSink([this](LogLevel level, std::string_view line) {
      lines.push_back({app.time(), level, std::string(line)});
    });
    if (setup_.room) {
      room = std::make_shared<FakeRoom>(app, setup_.myIndex + 1, setup_.ids[setup_.myIndex]);
      app.provide<RoomService>(room);
    }
    auto& gm = GameManager::Instance();
    gm.mode = setup_.mode;
    // As the turn manager sets it up (match/game_gui_controller.cc): from the variant's home lock.
    const bool locked = board::variantOf(setup_.mode).homeLock;
    gm.needToKillOpponentToEnterHome = locked;
    gm.myPlayerIndex = setup_.myIndex;
    gm.botDiceValues = setup_.botDice;
    gm.botDelays = setup_.botDelays;
    for (const std::string& id : setup_.ids)
      gm.playerObjects.push_back(std::make_shared<PlayerObject>(id, id, nullptr));
    gm.currentPlayer = gm.playerObjects[0];

    SceneObject& root = app.scenes().CreateRoot("GameScene");
    SceneObject& gui = root.AddChild("GameGui");
    turns = &gui.AddComponent<TurnDouble>();
    if (room) room->addListener(turns);
    BoardOptions options;
    options.gameGui = &gui;
    options.listenToRoomEvents = setup_.listen;
    objects = buildBoard(root, options);
    controller = objects.controller;

    const int n = static_cast<int>(setup_.ids.size());
    screenOfSeat = match::screenPositionOfSeat(n, setup_.myIndex, true);
    for (int i = 0; i < n; ++i) {
      PlayerObject& seat = *gm.playerObjects[i];
      const int s = screenOfSeat[i];
      for (SceneObject* pawn : objects.pawns[s]) {
        seat.pawns.push_back(pawn);
        pawn->GetComponent<LudoPawnController>()->setPlayerIndex(i);
      }
      seat.dice = objects.dice[s];
      seat.homeLockObjects = objects.homeLocks[s];
      if (locked) objects.homeLocks[s]->SetActive(true);
    }
    // Start of every component, then the board's fit at the end of the first frame.
    app.tick(kFrame);
    app.tick(kFrame);
  }
  ~Device() { app.log().removeSink(sinkId_); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // --- access
  GameManager& gm() { return app.instance<GameManager>(); }
  PlayerObject& seat(int i) { return *gm().playerObjects[i]; }
  LudoPawnController& pawn(int seatIndex, int k) {
    return *seat(seatIndex).pawns[k]->GetComponent<LudoPawnController>();
  }
  GameDiceController& die(int seatIndex) { return *seat(seatIndex).dice->GetComponent<GameDiceController>(); }
  Board& board() { return controller->board(); }
  PawnId id(int seatIndex, int k) { return pawn(seatIndex, k).id(); }

  // Puts pawn k of a seat on path entry `position` of its route and draws it there.
  void place(int seatIndex, int k, int position) {
    App::Scope scope(app);
    board().place(id(seatIndex, k), position);
    LudoPawnController& p = pawn(seatIndex, k);
    p.gameObject().rect().anchoredPosition = position < 0 ? p.initPosition : p.path[position]->rect().anchoredPosition;
  }
  void join(int seatIndex, int mainPawn, int other) {
    App::Scope scope(app);
    board().join(id(seatIndex, mainPawn), id(seatIndex, other));
    pawn(seatIndex, mainPawn).showJointTop(true);
    pawn(seatIndex, other).showJointTop(true);
  }

  // Gives the turn to a seat (as the turn manager's SetTurn does).
  void giveTurn(int seatIndex) {
    App::Scope scope(app);
    turns->current = seatIndex;
    turns->start();
  }

  // Makes the next throws of the local die come out as `values`.
  void nextThrows(const std::vector<int>& values) {
    for (uint64_t s = 1; s < 5000000; ++s) {
      Random r(s);
      bool match = true;
      for (int v : values)
        if (r.Range(1, 7) != v) {
          match = false;
          break;
        }
      if (match) {
        app.random().setSeed(s);
        return;
      }
    }
    ADD_FAILURE() << "no seed throws the wanted values";
  }

  bool tapDie() {
    App::Scope scope(app);
    return seat(gm().myPlayerIndex).dice->GetComponent<Button>()->Click();
  }
  bool tapPawn(int seatIndex, int k) {
    App::Scope scope(app);
    return seat(seatIndex).pawns[k]->GetComponent<Button>()->Click();
  }
  bool marked(int seatIndex, int k) {
    SceneObject& o = *seat(seatIndex).pawns[k];
    return o.GetComponent<Button>()->interactable && o.Find("Highlight")->activeSelf();
  }

  void run(double seconds) { app.run(seconds, kFrame); }

  // --- the log with times
  struct Line {
    double time;
    LogLevel level;
    std::string text;
  };
  std::vector<Line> lines;
  int count(const std::string& text) const {
    int n = 0;
    for (const Line& l : lines) n += l.text == text;
    return n;
  }
  double timeOf(const std::string& text, int occurrence = 0) const {
    for (const Line& l : lines)
      if (l.text == text && occurrence-- == 0) return l.time;
    return -1;
  }
  int errorsStartingWith(const std::string& prefix) const {
    int n = 0;
    for (const Line& l : lines) n += l.level == LogLevel::Error && l.text.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  DeviceSetup setup_;
  int sinkId_ = 0;

 public:
  App app;
  std::shared_ptr<FakeRoom> room;
  BoardObjects objects;
  TurnDouble* turns = nullptr;
  LudoGameController* controller = nullptr;
  std::vector<int> screenOfSeat;
};

// Runs several devices frame by frame on one virtual clock.
inline void runAll(std::vector<Device*> devices, double seconds) {
  const int frames = static_cast<int>(seconds / kFrame + 0.5);
  for (int f = 0; f < frames; ++f)
    for (Device* d : devices) d->app.tick(kFrame);
}

inline void link(Device& a, Device& b) {
  a.room->peers.push_back(b.room.get());
  b.room->peers.push_back(a.room.get());
}

}  // namespace td::board::testing
