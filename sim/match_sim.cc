#include "sim/match_sim.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "core/user_data_writer.h"
#include "match/bot_plan.h"
#include "match/prizes.h"
#include "match/game_gui_controller.h"
#include "match/auto_player.h"
#include "platform/engine/app.h"
#include "platform/services/in_process_room_service.h"
#include "scenes/game_scene.h"
#include "server/hosted_services.h"
#include "sim/mode_option.h"

namespace td::sim {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr const char* kGameVersion = "1.0_com.tumbledash.mobile";

// What the session manager does with event 179 in the game: every seat that reports ready counts.
// Spectators report too; only seats count.
class ReadyCounter : public RoomServiceListener {
 public:
  ReadyCounter(App& app, RoomService& room, std::vector<std::string>& seatIds)
      : app_(app), room_(room), seatIds_(seatIds) {}
  void onEvent(uint8_t code, const EventContent&, int sender) override {
    if (code != 179) return;
    for (auto& p : room_.playerList())
      if (p.actorId == sender && std::find(seatIds_.begin(), seatIds_.end(), p.nickName) != seatIds_.end())
        app_.instance<GameManager>().readyPlayersCount += 1;
  }

 private:
  App& app_;
  RoomService& room_;
  std::vector<std::string>& seatIds_;
};

// The simulated devices' record writes: the loaded copy, and the player's record on the shared backend,
// written with the device's own session (what the session layer's writer does through the backend service).
class SimRecordWriter : public UserDataWriter {
 public:
  SimRecordWriter(HostedServices& services, std::string session) : services_(services), session_(std::move(session)) {}
  void UpdateUserData(MyPlayerData& record, const std::map<std::string, std::string>& changes) override {
    for (auto& [key, value] : changes) record.replaceLoadedValue(key, value);
    auto r = services_.backend().updateUserData(session_, changes, UserDataPermission::Public);
    if (!r) logError("Data updated error " + r.error().message);
    ++writes;
  }
  int writes = 0;

 private:
  HostedServices& services_;
  std::string session_;
};

struct Device {
  std::unique_ptr<App> app;
  std::shared_ptr<InProcessRoomService> room;
  std::unique_ptr<ReadyCounter> ready;
  std::string playerId;
  bool spectator = false;
  std::vector<std::string> turns;
  GameGUIController* gui = nullptr;
};

std::string orderText(const GameGUIController& gui) {
  std::string out;
  for (auto& s : gui.playersFinished) out += (out.empty() ? "" : ",") + s->id;
  return out;
}

void tickAll(std::vector<std::unique_ptr<Device>>& devices) {
  for (auto& d : devices) d->app->tick(kFrame);
}

template <class Pred>
bool tickUntil(std::vector<std::unique_ptr<Device>>& devices, Pred done, double limit = 30) {
  for (double t = 0; t < limit; t += kFrame) {
    if (done()) return true;
    tickAll(devices);
  }
  return done();
}

}  // namespace

SimServices::SimServices() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / fmt::format("tumbledash-sim-{}-{}", rd(), rd());
  std::filesystem::create_directories(dir);
  dir_ = dir.string();
  HostedServicesSettings settings;
  settings.dataDir = dir_;
  services_ = std::make_shared<HostedServices>(settings);
}

SimServices::~SimServices() {
  services_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

MatchOutcome runMatch(SimServices& shared, const MatchSetup& setup) {
  MatchOutcome out;
  registerGameScene();
  HostedServices& services = shared.services();
  Random simRandom(setup.seed * 7919 + static_cast<uint64_t>(setup.mode) * 104729 + setup.seats * 31 + setup.humans);

  // Devices: one per human seat; a match of bots only is followed by two spectators.
  const int deviceCount = setup.humans > 0 ? setup.humans : 2;
  std::vector<std::unique_ptr<Device>> devices;
  LinkSimulation link{setup.latencySeconds, setup.jitterSeconds, setup.seed};
  for (int i = 0; i < deviceCount; ++i) {
    auto d = std::make_unique<Device>();
    d->spectator = setup.humans == 0;
    d->app = std::make_unique<App>(App::Options{.seed = setup.seed * 1000 + i, .name = fmt::format("device{}", i)});
    auto login = services.backend().loginWithCustomId("", fmt::format("sim-device-{}", i), true);
    if (!login) {
      out.hung = true;
      out.divergence = "login failed: " + login.error().message;
      return out;
    }
    d->playerId = login->playerId;
    auto token = services.backend().getRoomServiceToken(login->sessionTicket, "sim");
    if (!token) {
      out.hung = true;
      out.divergence = "no room token: " + token.error().message;
      return out;
    }
    d->room = std::make_shared<InProcessRoomService>(shared.shared(), LinkSimulation{link.latency, link.jitter, setup.seed * 16 + i});
    App::Scope scope(*d->app);
    d->app->provide<RoomService>(d->room);
    d->app->provide<UserDataWriter>(std::make_shared<SimRecordWriter>(services, login->sessionTicket));
    d->room->setAuthValues(AuthValues{d->playerId, {{"username", d->playerId}, {"Token", *token}}});
    d->room->connect(kGameVersion);
    d->room->setPlayerName(d->playerId);
    devices.push_back(std::move(d));
  }
  out.devices = deviceCount;
  auto allIn = [&](RoomClientState s) {
    return std::all_of(devices.begin(), devices.end(), [s](auto& d) { return d->room->state() == s; });
  };
  if (!tickUntil(devices, [&] { return allIn(RoomClientState::ConnectedToMaster); })) {
    out.hung = true;
    out.divergence = "devices did not connect";
    return out;
  }
  {
    App::Scope scope(*devices[0]->app);
    RoomOptions options;
    options.maxPlayers = deviceCount;
    devices[0]->room->createRoom(std::nullopt, options);
  }
  if (!tickUntil(devices, [&] { return devices[0]->room->inRoom(); })) {
    out.hung = true;
    out.divergence = "room not created";
    return out;
  }
  const std::string roomName = devices[0]->room->room()->name;
  for (size_t i = 1; i < devices.size(); ++i) {
    App::Scope scope(*devices[i]->app);
    devices[i]->room->joinRoom(roomName);
  }
  if (!tickUntil(devices, [&] {
        return allIn(RoomClientState::InRoom) &&
               std::all_of(devices.begin(), devices.end(),
                           [&](auto& d) { return static_cast<int>(d->room->playerList().size()) == deviceCount; });
      })) {
    out.hung = true;
    out.divergence = "devices did not meet in the room";
    return out;
  }

  // What matchmaking leaves: seats, slots, bot plan, first player, stake, mode and table kind.
  std::vector<std::string> humanIds;
  if (setup.humans > 0)
    for (auto& d : devices) humanIds.push_back(d->playerId);
  std::vector<std::string> seatIds = humanIds;
  const int bots = setup.seats - setup.humans;
  const std::string planText = match::generateBotMoves(simRandom, 20);
  const auto plan = match::extractBotMoves(planText);
  const int firstPlayer = simRandom.Range(0, setup.seats);
  const MyGameType type = setup.seats == 2 ? MyGameType::TwoPlayer : MyGameType::FourPlayer;
  for (size_t i = 0; i < devices.size(); ++i) {
    Device& d = *devices[i];
    App::Scope scope(*d.app);
    GameManager& gm = GameManager::Instance();
    gm.resetAllData();
    gm.mode = setup.mode;
    gm.type = type;
    gm.payoutCoins = 500;
    gm.requiredPlayers = setup.seats;
    gm.firstPlayerInGame = firstPlayer;
    gm.botDiceValues = plan->diceValues;
    gm.botDelays = plan->delays;
    gm.nameMy = d.playerId.substr(0, 6);
    gm.myPlayerData = MyPlayerData(MyPlayerData::Values{{"Coins", "100000"}, {"TotalEarnings", "0"},
                                                        {"GamesPlayed", "0"}, {"TwoPlayerWins", "0"},
                                                        {"FourPlayerWins", "0"}});
    // The other humans in the order this device saw them join, then the bots in the free slots.
    std::vector<std::string> slots;
    for (auto& p : d.room->otherPlayers())
      if (std::find(humanIds.begin(), humanIds.end(), p.nickName) != humanIds.end()) slots.push_back(p.nickName);
    if (d.spectator) {
      // A spectator's slots hold every seat; it takes none itself.
      slots.clear();
    }
    const int firstBotSlot = static_cast<int>(slots.size());
    gm.opponentsIDs = std::vector<std::string>(std::max<size_t>(3, slots.size() + bots));
    gm.opponentsNames = std::vector<std::string>(gm.opponentsIDs.size());
    gm.opponentsAvatars = std::vector<Picture>(gm.opponentsIDs.size());
    for (size_t s = 0; s < slots.size(); ++s) {
      gm.opponentsIDs[s] = slots[s];
      gm.opponentsNames[s] = slots[s].substr(0, 6);
    }
    for (int b = 0; b < bots; ++b) {
      gm.opponentsIDs[firstBotSlot + b] = fmt::format("_BOT{}", firstBotSlot + b);
      gm.opponentsNames[firstBotSlot + b] = fmt::format("Guest{}", 100000 + b);
    }
    d.app->scenes().LoadScene(kGameSceneName);
  }
  // Bot ids follow the humans' slots, which every human device numbers alike.
  for (int b = 0; b < bots; ++b) seatIds.push_back(fmt::format("_BOT{}", std::max(setup.humans - 1, 0) + b));
  for (auto& d : devices) {
    d->ready = std::make_unique<ReadyCounter>(*d->app, *d->room, seatIds);
    d->room->addListener(d->ready.get());
  }
  tickAll(devices);  // the scene loads at the end of this frame
  for (size_t i = 0; i < devices.size(); ++i) {
    Device& d = *devices[i];
    d.gui = findGameGui(*d.app);
    if (!d.gui) {
      out.hung = true;
      out.divergence = "no GameScene";
      return out;
    }
    d.gui->spectator = d.spectator;
    App* app = d.app.get();
    Device* dev = &d;
    d.gui->onTurnGiven = [app, dev] {
      dev->turns.push_back(fmt::format("seat {} order [{}] board {}", dev->gui->currentPlayerIndex, orderText(*dev->gui),
                                       gameBoardText(*app)));
    };
    if (!d.spectator) d.gui->gameObject().AddComponent<AutoPlayer>(setup.seed * 131 + i, setup.idleChance);
  }

  // Play, comparing turn by turn after every frame.
  size_t checked = 0;
  double t = 0;
  auto over = [&] { return std::all_of(devices.begin(), devices.end(), [](auto& d) { return d->gui->FinishWindowActive(); }); };
  while (!over() && t < setup.maxVirtualSeconds) {
    tickAll(devices);
    t += kFrame;
    size_t common = SIZE_MAX;
    for (auto& d : devices) common = std::min(common, d->turns.size());
    for (; checked < common; ++checked)
      for (size_t i = 1; i < devices.size(); ++i)
        if (devices[i]->turns[checked] != devices[0]->turns[checked] && !out.diverged) {
          out.diverged = true;
          out.divergence = fmt::format("turn {}: device0 \"{}\" vs device{} \"{}\"", checked + 1, devices[0]->turns[checked],
                                       i, devices[i]->turns[checked]);
        }
    if (out.diverged) break;
  }
  out.virtualSeconds = t;
  out.finished = over();
  out.hung = !out.finished && !out.diverged;
  if (out.hung && !devices[0]->turns.empty()) out.divergence = "last turn: " + devices[0]->turns.back();
  out.turns = static_cast<int>(devices[0]->turns.size());
  for (auto& s : devices[0]->gui->playersFinished) out.finishingOrder.push_back(s->id);
  if (out.finished) {
    for (size_t i = 1; i < devices.size() && !out.diverged; ++i) {
      if (orderText(*devices[i]->gui) != orderText(*devices[0]->gui) || devices[i]->turns.size() != devices[0]->turns.size()) {
        out.diverged = true;
        out.divergence = fmt::format("end: device0 [{}] after {} turns vs device{} [{}] after {} turns",
                                     orderText(*devices[0]->gui), devices[0]->turns.size(), i, orderText(*devices[i]->gui),
                                     devices[i]->turns.size());
      }
    }
  }
  // Every human device paid its own player for the place it recorded: stake out, prize in.
  if (out.finished && !out.diverged)
    for (auto& d : devices) {
      if (d->spectator) continue;
      App::Scope scope(*d->app);
      const auto& order = d->gui->playersFinished;
      int place = 0;
      for (size_t k = 0; k < order.size(); ++k)
        if (order[k]->id == d->playerId) place = static_cast<int>(k) + 1;
      const auto prizes = match::prizesFor(setup.seats, 500);
      const int64_t expected = 100000 - 500 + (place == 1 ? prizes.first : place == 2 ? prizes.second : 0);
      const int coins = GameManager::Instance().myPlayerData.GetCoins();
      if (coins != expected) {
        out.diverged = true;
        out.divergence = fmt::format("payout: {} placed {} has {} coins, expected {}", d->playerId, place, coins, expected);
      }
    }
  for (auto& d : devices) out.heldEvents += static_cast<int>(d->gui->heldEvents());
  // Leave the room before the devices go, so the accounts can meet again in the next match.
  for (auto& d : devices) {
    App::Scope scope(*d->app);
    d->room->removeListener(d->ready.get());
    d->room->disconnect();
  }
  for (int i = 0; i < 10; ++i) tickAll(devices);
  for (auto& d : devices) {
    App::Scope scope(*d->app);
    d->app->scenes().destroyEverything();
  }
  return out;
}

std::string describeMatch(int number, const MatchSetup& setup, const MatchOutcome& o) {
  std::string head = fmt::format("match {}: {} seats {} humans {} seed {}", number, modeName(setup.mode), setup.seats,
                                 setup.humans, setup.seed);
  if (o.diverged) return head + ": DIVERGED " + o.divergence;
  if (o.hung) return head + fmt::format(": HUNG after {:.0f} s virtual, {} turns {}", o.virtualSeconds, o.turns, o.divergence);
  std::string order;
  for (auto& id : o.finishingOrder) order += (order.empty() ? "" : ",") + (id.find("_BOT") == 0 ? id : id.substr(0, 6));
  return head + fmt::format(": finished in {:.0f} s virtual, {} turns, order {}", o.virtualSeconds, o.turns, order);
}

}  // namespace td::sim
