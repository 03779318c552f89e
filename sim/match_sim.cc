#include "sim/match_sim.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "core/user_data_writer.h"
#include "match/bot_plan.h"
#include "match/prizes.h"
#include "match/game_gui_controller.h"
#include "match/match_events.h"
#include "match/player_avatar_controller.h"
#include "match/auto_player.h"
#include "online/player_data_writer.h"
#include "platform/engine/app.h"
#include "platform/engine/data_dir.h"
#include "platform/services/backend_service.h"
#include "platform/services/chat_service.h"
#include "platform/services/in_process_services.h"
#include "platform/services/network_services.h"
#include "platform/services/room_service_client.h"
#include "scenes/game_scene.h"
#include "server/hosted_services.h"
#include "sim/counted_room_service.h"
#include "sim/finishing_order.h"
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

// A device: its App, and the service bindings it plays through. The bindings live in an App of their own
// that never ticks (`bindings`), so that the device's App can be given the room service through a
// CountedRoomService over them; the device's App holds the backend and chat bindings without owning them.
// The device's scenes go first, then the bindings, then the App.
struct Device {
  std::unique_ptr<App> bindings;
  std::unique_ptr<App> app;
  std::shared_ptr<CountedRoomService> room;
  std::unique_ptr<ReadyCounter> ready;
  std::string playerId;
  std::string roomToken;
  std::string problem;  // why the sign-in failed
  bool spectator = false;
  std::vector<std::string> turns;
  GameGUIController* gui = nullptr;

  ~Device() {
    if (app) {
      App::Scope scope(*app);
      app->scenes().destroyEverything();
    }
    if (room) {
      if (ready) room->removeListener(ready.get());
      room->detach();
    }
    bindings.reset();
    app.reset();
  }
};

using Devices = std::vector<std::unique_ptr<Device>>;

template <class T>
std::shared_ptr<T> unowned(T* service) {
  return std::shared_ptr<T>(service, [](T*) {});
}

constexpr auto kRealBound = std::chrono::seconds(30);
// The longest frame of a device that skips idle frames (when nothing at all is due).
constexpr double kMaxIdleStep = 1.0;
// A device woken by a delivery takes its frame no sooner than this after its last one.
constexpr double kWakeGap = 1e-3;

// The frames of all devices on one shared virtual time line: each device has its own frame step (a fixed
// 1/60 s, or drawn per frame from its range) and the device whose next frame comes first ticks next, with
// the time since its own last frame, so a device's clock is always the shared time of its last frame. Equal
// times go in device order. A device that skips idle frames (in-process only) plans its next frame at its
// next due moment (App::nextFrameStep) and is woken earlier when a delivery is posted to it.
//
// Over the network (`paced`) every device's frame is followed by a wait until the events it raised are on
// every other device: delivered, or posted to that device's App and run in its next frame
// (Scheduler::pendingPosts counts them; anything else posted there only ends the wait earlier, never later).
// `stalled` names the device whose events did not arrive.
struct Ticker {
  struct Clocked {
    double at = 0;    // shared time of the device's last frame (its clock's unscaled time)
    double next = 0;  // of its next frame
    FrameRange range;
    Random steps;     // the draws of its frame steps, apart from the game's Random
  };
  Devices& devices;
  bool network = false;
  bool skipIdle = false;
  bool paced = false;  // during play: every device is in the room and hears every other one's events
  std::string stalled;
  std::vector<Clocked> clocks;
  double now = 0;  // shared time of the last frame
  int64_t frames = 0;

  Ticker(Devices& d, const MatchSetup& setup, bool overNetwork)
      : devices(d), network(overNetwork), skipIdle(setup.skipIdleFrames && !overNetwork) {
    const auto& ranges = setup.frameSteps.empty() ? std::vector<FrameRange>{FrameRange{}} : setup.frameSteps;
    for (size_t i = 0; i < static_cast<size_t>(setup.humans > 0 ? setup.humans : 2); ++i) {
      Clocked c{0, 0, ranges[i % ranges.size()], Random(setup.seed * 6007 + i * 101 + 17)};
      c.next = step(c);
      clocks.push_back(std::move(c));
    }
  }

  static double step(Clocked& c) {
    if (c.range.maxSeconds <= c.range.minSeconds) return c.range.minSeconds;
    return c.range.minSeconds + static_cast<double>(c.steps.value()) * (c.range.maxSeconds - c.range.minSeconds);
  }

  // Events raised by the others that device `d` has not run yet, minus those waiting in its App's queue.
  int64_t missing(size_t d) const {
    int64_t expected = 0;
    for (size_t s = 0; s < devices.size(); ++s)
      if (s != d) expected += static_cast<int64_t>(devices[s]->room->raised());
    return expected - static_cast<int64_t>(devices[d]->room->received()) -
           static_cast<int64_t>(devices[d]->app->scheduler().pendingPosts());
  }

  bool settle(size_t sender) {
    const auto deadline = std::chrono::steady_clock::now() + kRealBound;
    for (;;) {
      bool arrived = true;
      for (size_t d = 0; d < devices.size() && arrived; ++d)
        if (d != sender && missing(d) > 0) arrived = false;
      if (arrived) return true;
      if (std::chrono::steady_clock::now() > deadline) {
        stalled = fmt::format("device{}'s events did not reach the others within {} s", sender, kRealBound.count());
        return false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }

  // The next frame of the device whose frame comes first; false once a device's events stalled.
  bool frame() {
    size_t i = 0;
    for (size_t k = 1; k < clocks.size(); ++k)
      if (clocks[k].next < clocks[i].next) i = k;
    return frameOf(i);
  }

  // One frame of every device, each exactly once, in the order their frames come.
  bool round() {
    std::vector<bool> had(clocks.size(), false);
    for (size_t n = 0; n < clocks.size(); ++n) {
      size_t i = clocks.size();
      for (size_t k = 0; k < clocks.size(); ++k)
        if (!had[k] && (i == clocks.size() || clocks[k].next < clocks[i].next)) i = k;
      had[i] = true;
      if (!frameOf(i)) return false;
    }
    return true;
  }

  bool frameOf(size_t i) {
    Clocked& c = clocks[i];
    now = std::max(now, c.next);
    devices[i]->app->tick(now - c.at);
    c.at = now;
    const double drawn = step(c);
    c.next = now + (skipIdle ? devices[i]->app->nextFrameStep(drawn, kMaxIdleStep) : drawn);
    ++frames;
    if (skipIdle)
      for (size_t k = 0; k < clocks.size(); ++k) {
        const double wake = std::max({devices[k]->app->scheduler().nextPostDue(), now, clocks[k].at + kWakeGap});
        if (k != i && wake < clocks[k].next) clocks[k].next = wake;
      }
    return !paced || settle(i);
  }

  // Frames until `done`: within `virtualLimit` seconds of shared time in-process, within 30 s of real time
  // over the network (where rounds in which nothing arrived are slowed down a little, so that waiting for
  // an answer does not spin the virtual clocks).
  template <class Pred>
  bool until(Pred done, double virtualLimit = 30) {
    const auto deadline = std::chrono::steady_clock::now() + kRealBound;
    const double end = now + virtualLimit;
    while (network || now < end) {
      if (done()) return true;
      if (network && std::chrono::steady_clock::now() > deadline) break;
      if (!frame()) return false;
      if (network && frames % static_cast<int64_t>(devices.size()) == 0 &&
          std::all_of(devices.begin(), devices.end(), [](auto& d) { return d->app->scheduler().pendingPosts() == 0; }))
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
  }
};

}  // namespace

SimServices::SimServices() {
  dir_ = std::make_unique<TempFolder>("tumbledash-sim-");
  HostedServicesSettings settings;
  settings.dataDir = dir_->path().string();
  clock_ = std::make_unique<ManualServiceClock>();
  settings.clock = clock_.get();
  // Player ids from a fixed sequence: the seats sort by id, so a match's seed alone tells how it goes.
  settings.backend.newPlayerId = [ids = std::make_shared<std::mt19937_64>(0x7d1d)] { return fmt::format("{:016X}", (*ids)()); };
  services_ = std::make_shared<HostedServices>(settings);
}

SimServices::SimServices(ServerConnectionSettings server) : network_(true), server_(std::move(server)) {
  std::random_device rd;
  runTag_ = fmt::format("{:08x}", rd());
}

SimServices::~SimServices() {
  services_.reset();  // before its folder goes
  dir_.reset();
}

std::optional<std::string> SimServices::install(App& app, LinkSimulation link) const {
  if (network_) return installNetworkServices(app, server_);
  installInProcessServices(app, services_, link);
  return std::nullopt;
}

std::string SimServices::accountId(int i) const {
  return network_ ? fmt::format("sim-{}-device-{}", runTag_, i) : fmt::format("sim-device-{}", i);
}

MatchOutcome runMatch(SimServices& shared, const MatchSetup& setup) {
  MatchOutcome out;
  registerGameScene();
  Random simRandom(setup.seed * 7919 + static_cast<uint64_t>(setup.mode) * 104729 + setup.seats * 31 + setup.humans);

  // Devices: one per human seat; a match of bots only is followed by two spectators.
  const int deviceCount = setup.humans > 0 ? setup.humans : 2;
  Devices devices;
  Ticker ticker(devices, setup, shared.network());
  for (int i = 0; i < deviceCount; ++i) {
    auto d = std::make_unique<Device>();
    d->spectator = setup.humans == 0;
    d->bindings = std::make_unique<App>(App::Options{.name = fmt::format("device{}-services", i)});
    if (auto refused =
            shared.install(*d->bindings, LinkSimulation{setup.latencySeconds, setup.jitterSeconds, setup.seed * 16 + i})) {
      out.hung = true;
      out.divergence = "no services: " + *refused;
      return out;
    }
    d->app = std::make_unique<App>(App::Options{.seed = setup.seed * 1000 + i, .name = fmt::format("device{}", i)});
    d->room = std::make_shared<CountedRoomService>(*d->bindings->get<RoomService>());
    d->app->provide<BackendService>(unowned(d->bindings->get<BackendService>()));
    d->app->provide<ChatService>(unowned(d->bindings->get<ChatService>()));
    d->app->provide<RoomService>(d->room);
    // Record writes take the game's own path: the loaded copy, then the backend with the device's session.
    ensurePlayerDataWriter(*d->app);
    // Sign in and ask for the room token, through the device's backend binding.
    App::Scope scope(*d->app);
    Device* dev = d.get();
    BackendService& backend = *d->app->get<BackendService>();
    backend.loginWithCustomId(
        "", shared.accountId(i), true,
        [dev, &backend](const LoginResult& login) {
          dev->playerId = login.playerId;
          backend.getRoomServiceToken(
              "sim", [dev](const std::string& token) { dev->roomToken = token; },
              [dev](const ServiceError& e) { dev->problem = "no room token: " + e.message; });
        },
        [dev](const ServiceError& e) { dev->problem = "login failed: " + e.message; });
    devices.push_back(std::move(d));
  }
  const auto signedIn = [&](const Device& d) { return !d.roomToken.empty() || !d.problem.empty(); };
  if (!ticker.until([&] { return std::all_of(devices.begin(), devices.end(), [&](auto& d) { return signedIn(*d); }); })) {
    out.hung = true;
    for (size_t i = 0; i < devices.size(); ++i)
      if (!signedIn(*devices[i])) out.divergence = fmt::format("device{} got no sign-in answer", i);
    return out;
  }
  for (auto& d : devices) {
    if (!d->problem.empty()) {
      out.hung = true;
      out.divergence = d->problem;
      return out;
    }
    App::Scope scope(*d->app);
    d->room->setAuthValues(AuthValues{d->playerId, {{"username", d->playerId}, {"Token", d->roomToken}}});
    d->room->connect(kGameVersion);
    d->room->setPlayerName(d->playerId);
  }
  out.devices = deviceCount;
  auto allIn = [&](RoomClientState s) {
    return std::all_of(devices.begin(), devices.end(), [s](auto& d) { return d->room->state() == s; });
  };
  if (!ticker.until([&] { return allIn(RoomClientState::ConnectedToMaster); })) {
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
  if (!ticker.until([&] { return devices[0]->room->inRoom(); })) {
    out.hung = true;
    out.divergence = "room not created";
    return out;
  }
  const std::string roomName = devices[0]->room->room()->name;
  for (size_t i = 1; i < devices.size(); ++i) {
    App::Scope scope(*devices[i]->app);
    devices[i]->room->joinRoom(roomName);
  }
  if (!ticker.until([&] {
        return allIn(RoomClientState::InRoom) &&
               std::all_of(devices.begin(), devices.end(),
                           [&](auto& d) { return static_cast<int>(d->room->playerList().size()) == deviceCount; });
      })) {
    out.hung = true;
    out.divergence = "devices did not meet in the room";
    return out;
  }
  {
    // Matchmaking closes the room before a match starts (so a seat whose connection is lost waits for it).
    App::Scope scope(*devices[0]->app);
    devices[0]->room->setRoomOpen(false);
  }
  if (!ticker.until([&] {
        return std::all_of(devices.begin(), devices.end(), [](auto& d) { return d->room->room() && !d->room->room()->isOpen; });
      })) {
    out.hung = true;
    out.divergence = "the room did not close";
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
  // The dice lines of the first device (an honest one: the forger is the last) for the dice check.
  if (!setup.diceLog.empty()) {
    auto file = std::make_shared<std::ofstream>(setup.diceLog, std::ios::app);
    if (!*file) {
      out.hung = true;
      out.divergence = "cannot write " + setup.diceLog;
      return out;
    }
    devices.front()->app->log().addSink([file](LogLevel, std::string_view line) {
      if (line.substr(0, 5) == "Dice ") *file << line << "\n" << std::flush;
    });
  }
  // From here every device is in the room and hears every event the others raise.
  ticker.paced = ticker.network;
  if (!ticker.round()) {  // the scene loads at the end of this frame
    out.hung = true;
    out.divergence = ticker.stalled;
    return out;
  }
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
      dev->turns.push_back(fmt::format("seat {} order [{}] board {}", dev->gui->currentPlayerIndex, finishingOrderText(*dev->gui),
                                       gameBoardText(*app)));
    };
    if (!d.spectator) d.gui->gameObject().AddComponent<AutoPlayer>(setup.seed * 131 + i, setup.idleChance);
  }

  // The forger: the last human device changes the value of each of its throws from the second on.
  const bool forging = setup.forger && devices.size() >= 2 && !devices.back()->spectator;
  std::vector<size_t> honest;
  for (size_t i = 0; i < devices.size(); ++i)
    if (!forging || i + 1 < devices.size()) honest.push_back(i);
  std::set<std::string> forged;
  std::string forgerId;
  if (forging) forgerId = devices.back()->playerId;
  // Every throw's virtual time of sending, to measure when the others show it.
  double t = 0;
  std::unordered_map<std::string, double> thrownAt;
  for (size_t i = 0; i < devices.size(); ++i) {
    const bool forger = forging && i + 1 == devices.size();
    devices[i]->room->rewrite = [&forged, &thrownAt, &t, forger](uint8_t code, EventContent& content) {
      if (code != match::kDiceThrown) return;
      if (forger)  // only the forger needs the throw's fields
        if (const auto parsed = match::parseDiceThrown(content, 4); parsed && parsed->seatThrow >= 2) {
          match::DiceThrown e = *parsed;
          e.value = e.value % 6 + 1;
          content = match::formatDiceThrown(e);
          forged.insert(std::get<std::string>(content));
        }
      if (const auto* text = std::get_if<std::string>(&content)) thrownAt[*text] = t;
    };
  }
  for (size_t i : honest)
    devices[i]->gui->onThrowChecked = [&forged, &out, &thrownAt, &t](int, const EventContent& content, bool accepted) {
      const std::string& text = std::get<std::string>(content);
      if (accepted && forged.count(text)) out.acceptedForged += 1;
      if (auto it = thrownAt.find(text); accepted && it != thrownAt.end()) {
        out.throwDelays.push_back(t - it->second);
      }
    };

  // Drops: which devices lose their connection, when and for how long.
  struct Drop {
    size_t device;
    double at, back;
    bool started = false, ended = false;
    RoomServiceClient* client = nullptr;
  };
  std::vector<Drop> drops;
  if (setup.drops && !shared.network()) {
    Random dropRandom(setup.seed * 977 + static_cast<uint64_t>(setup.mode) * 13 + setup.seats);
    for (size_t i = 0; i < devices.size(); ++i) {
      if (devices[i]->spectator || (forging && i + 1 == devices.size()) || dropRandom.Range(0, 2) == 0) continue;
      Drop d{i, dropRandom.Range(5.0f, 400.0f), 0};
      // Device 0 always comes back, so that some device is left to finish the match.
      const bool pastGrace = i > 0 && dropRandom.Range(0, 4) == 0;
      d.back = d.at + (pastGrace ? dropRandom.Range(65.0f, 120.0f) : dropRandom.Range(2.0f, 50.0f));
      d.client = dynamic_cast<RoomServiceClient*>(devices[i]->bindings->get<RoomService>());
      if (d.client) drops.push_back(d);
    }
  }
  auto stepDrops = [&] {
    for (Drop& d : drops) {
      if (!d.started && t >= d.at) {
        d.started = true;
        out.drops += 1;
        App::Scope scope(*devices[d.device]->app);
        d.client->setReachable(false);
        d.client->simulateConnectionLoss();
      }
      if (d.started && !d.ended && t >= d.back) {
        d.ended = true;
        d.client->setReachable(true);
      }
      // A device whose seat is gone is out of the match: no longer compared or waited for.
      if (d.started && d.client->state() == RoomClientState::Disconnected)
        std::erase(honest, d.device);
    }
  };

  // Play, comparing turn by turn after every frame.
  std::vector<size_t> checkedOf(devices.size(), 0);
  auto isAway = [&](size_t i) {
    return std::any_of(drops.begin(), drops.end(),
                       [&](const Drop& d) { return d.device == i && d.started && d.client->rejoining(); });
  };
  auto over = [&] {
    return std::all_of(honest.begin(), honest.end(), [&](size_t i) { return devices[i]->gui->FinishWindowActive(); });
  };
  const double playStart = ticker.now;
  while (!over() && t < setup.maxVirtualSeconds) {
    if (!ticker.frame()) break;
    const double now = ticker.now - playStart;
    if (ManualServiceClock* clock = shared.clock()) {
      // The services' time follows the devices' shared time line (the room hub's seat grace).
      clock->advanceMillis(std::llround(now * 1000) - std::llround(t * 1000));
      shared.services()->roomHub().expireAway();
    }
    t = now;
    stepDrops();
    if (honest.empty()) break;
    // When the ready reports, the dice openings and the first turn were complete on every honest device.
    auto all = [&](auto pred) { return std::all_of(honest.begin(), honest.end(), [&](size_t i) { return pred(*devices[i]); }); };
    if (out.readyAt < 0 && all([](Device& d) { return d.app->instance<GameManager>().readyPlayersCount >= d.gui->requiredToStart; }))
      out.readyAt = t;
    if (out.diceOpenAt < 0 && all([](Device& d) { return d.gui->dice().ready(); })) out.diceOpenAt = t;
    if (out.firstTurnAt < 0 && all([](Device& d) { return d.gui->AllPlayersReady(); })) out.firstTurnAt = t;
    // Each device against a reference, turn by turn as far as both have come. A device whose connection is
    // down is not judged meanwhile: what it plays alone may be undone by its seat leaving; once back, its
    // turns are compared from where its comparison stopped.
    const auto ref = std::find_if(honest.begin(), honest.end(), [&](size_t i) { return !isAway(i); });
    if (ref != honest.end())
      for (size_t i : honest) {
        if (i == *ref || isAway(i)) continue;
        const auto& mine = devices[i]->turns;
        const auto& theirs = devices[*ref]->turns;
        for (; checkedOf[i] < std::min(mine.size(), theirs.size()) && !out.diverged; ++checkedOf[i])
          if (mine[checkedOf[i]] != theirs[checkedOf[i]]) {
            out.diverged = true;
            out.divergence = fmt::format("turn {}: device{} \"{}\" vs device{} \"{}\"", checkedOf[i] + 1, *ref,
                                         theirs[checkedOf[i]], i, mine[checkedOf[i]]);
          }
      }
    if (out.diverged) break;
  }
  if (honest.empty()) honest.push_back(0);  // nobody kept a seat: judged on the first device (it hangs)
  Device& first = *devices[honest.front()];
  out.virtualSeconds = ticker.now - playStart;
  out.finished = over();
  out.hung = !out.finished && !out.diverged;
  if (out.hung && !ticker.stalled.empty()) out.divergence = ticker.stalled + "; ";
  if (out.hung && !first.turns.empty()) out.divergence += "last turn: " + first.turns.back();
  out.turns = static_cast<int>(first.turns.size());
  out.turnRecords = first.turns;
  for (auto& s : first.gui->playersFinished) out.finishingOrder.push_back(s->id);
  if (out.finished) {
    for (size_t i : honest) {
      if (out.diverged) break;
      if (finishingOrderText(*devices[i]->gui) != finishingOrderText(*first.gui) || devices[i]->turns.size() != first.turns.size()) {
        out.diverged = true;
        out.divergence = fmt::format("end: device{} [{}] after {} turns vs device{} [{}] after {} turns", honest.front(),
                                     finishingOrderText(*first.gui), first.turns.size(), i, finishingOrderText(*devices[i]->gui),
                                     devices[i]->turns.size());
      }
    }
  }
  if (forging) {
    out.forgedThrows = static_cast<int>(forged.size());
    out.forgerLeft = true;
    for (size_t i : honest) {
      App::Scope scope(*devices[i]->app);
      const int seat = devices[i]->gui->GetPlayerPosition(forgerId);
      auto* panel = devices[i]->gui->panelOf(seat);
      if (!panel || panel->Active || panel->finished) out.forgerLeft = false;
    }
    if (!out.diverged && (out.acceptedForged > 0 || (out.forgedThrows > 0 && !out.forgerLeft))) {
      out.diverged = true;
      out.divergence = fmt::format("{} of {} forged throws accepted; the forger's seat {}", out.acceptedForged,
                                   out.forgedThrows, out.forgerLeft ? "left" : "still plays on an honest device");
    }
  }
  // Drops: a device back within the grace is placed in its own seat; a seat that left is placed nowhere.
  for (const Drop& d : drops) {
    if (!d.started) continue;
    const std::string& id = devices[d.device]->playerId;
    const bool placed = std::find(out.finishingOrder.begin(), out.finishingOrder.end(), id) != out.finishingOrder.end();
    const bool kept = std::find(honest.begin(), honest.end(), d.device) != honest.end();
    out.rejoined += kept;
    out.seatsLost += !kept;
    if (out.finished && !out.diverged && kept != placed) {
      out.diverged = true;
      out.divergence = fmt::format("device{} {} its seat but is {}placed", d.device, kept ? "kept" : "lost",
                                   placed ? "" : "not ");
    }
  }
  // Every human device paid its own player for the place it recorded: stake out, prize in.
  if (out.finished && !out.diverged)
    for (size_t i : honest) {
      auto& d = devices[i];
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
  ticker.paced = false;
  if (ticker.network) {
    // The server must have seen the accounts leave before the next match signs them in on new sockets.
    ticker.until([&] {
      return std::all_of(devices.begin(), devices.end(),
                         [](auto& d) { return d->room->state() == RoomClientState::Disconnected; });
    });
  } else {
    ticker.until([] { return false; }, 10 * kFrame);
  }
  return out;
}

std::string describeMatch(int number, const MatchSetup& setup, const MatchOutcome& o) {
  std::string head = fmt::format("match {}: {} seats {} humans {} seed {}", number, modeName(setup.mode), setup.seats,
                                 setup.humans, setup.seed);
  if (setup.drops && (o.diverged || o.hung)) head += fmt::format(" (drops {} back {} lost {})", o.drops, o.rejoined, o.seatsLost);
  if (o.diverged) return head + ": DIVERGED " + o.divergence;
  if (o.hung) return head + fmt::format(": HUNG after {:.0f} s virtual, {} turns {}", o.virtualSeconds, o.turns, o.divergence);
  std::string order;
  for (auto& id : o.finishingOrder) order += (order.empty() ? "" : ",") + (id.find("_BOT") == 0 ? id : id.substr(0, 6));
  std::string forgery;
  if (setup.drops) forgery += fmt::format(", drops {} back {} lost {}", o.drops, o.rejoined, o.seatsLost);
  if (setup.forger)
    forgery += fmt::format(", forged {} refused {} forger {}", o.forgedThrows, o.forgedThrows - o.acceptedForged,
                          o.forgerLeft ? "left" : "stayed");
  return head +
         fmt::format(": finished in {:.0f} s virtual, {} turns, order {}{}", o.virtualSeconds, o.turns, order, forgery);
}

}  // namespace td::sim
