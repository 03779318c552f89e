/*
 * Plays whole matches on one to four simulated devices inside one process and checks that they all
 * saw the same game. The command line becomes options, each match index becomes a setup, and each
 * playable setup gets fresh services, a fresh store and fresh devices. All devices advance by the
 * same fixed frame, and every wait polls a condition between frames with a limit in virtual time.
 * Once the game scene is up, a callback on each device writes one text per turn, and these texts
 * are the sole basis of the turn comparison. The outcome then feeds the summary and the exit code.
 */
#include "sim/sim_matchmaking.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "match/game_gui_controller.h"
#include "match/auto_player.h"
#include "online/session_manager.h"
#include "online/private_room_code.h"
#include "platform/engine/app.h"
#include "platform/engine/data_dir.h"
#include "platform/engine/widgets.h"
#include "platform/services/in_process_services.h"
#include "scenes/game_scene.h"
#include "scenes/login_splash.h"
#include "scenes/menu_scene.h"
#include "server/hosted_services.h"
#include "sim/finishing_order.h"
#include "sim/mode_option.h"

namespace td::sim {

namespace {

// The step of every device and of the run's clock, in virtual seconds; both must use the same
// value or the time limits and reported times lose their meaning.
constexpr double kMenuFrame = 1.0 / 60;

// The words are those --table accepts, so a printed match line can be repeated from the command
// line.
const char* tableName(SimTable t) {
  switch (t) {
    case SimTable::TwoSeats: return "two";
    case SimTable::FourSeats: return "four";
    case SimTable::Private: return "private";
    case SimTable::Offline: return "offline";
  }
  return "?";
}

// One device's app with its view of the match. gui is a borrowed pointer into the app's scene and
// stays null until the game scene has been found. The turn callback keeps a raw pointer to this
// struct, so it must not move in memory; MenuDevices therefore holds devices by unique_ptr, and
// growing the vector moves only the pointers.
struct SimDevice {
  std::unique_ptr<App> app;
  GameGUIController* gui = nullptr;
  std::vector<std::string> turns;

  SceneObject* at(const std::string& path) const { return app->scenes().FindByPath(path); }
  bool tap(const std::string& path) {
    // Several apps share the process, so work on one app's objects is done inside that app's
    // scope.
    App::Scope scope(*app);
    return tapObject(at(path));
  }
  // Needs the object, its Button, the interactable flag and an active hierarchy together. A
  // missing object gives false, which lets a wait poll for a button that has not appeared yet.
  bool usable(const std::string& path) const {
    SceneObject* o = at(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->interactable && o->activeInHierarchy();
  }
  // A missing object or Text gives an empty string, so callers can poll a label before its screen
  // exists.
  std::string text(const std::string& path) const {
    SceneObject* o = at(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string();
  }
  GameManager& gm() const { return app->instance<GameManager>(); }
  RoomService* room() const { return app->get<RoomService>(); }
  const std::string& scene() const { return app->scenes().activeScene(); }
  // The room service pointer may be null, which counts as not being in a room.
  bool inRoom() const { return room() && room()->inRoom(); }
};

using MenuDevices = std::vector<std::unique_ptr<SimDevice>>;

// Each device gets exactly one frame per round, in device order, which keeps their virtual times
// in step and the run repeatable.
void tickAll(MenuDevices& devices) {
  for (auto& d : devices) d->app->tick(kMenuFrame);
}

// Ticks until `done`; false after `limit` seconds. `clock` counts the virtual time spent.
template <class Pred>
bool tickUntil(MenuDevices& devices, Pred done, double limit, double& clock) {
  // The condition is tested before each frame, so one that already holds costs no time. A limit of
  // 20 allows about 1200 frames, and the test after the loop still catches a condition met by the
  // last of them. The condition may have side effects, as the match-start hook does, because it
  // runs again before every frame.
  for (double t = 0; t < limit; t += kMenuFrame) {
    if (done()) return true;
    tickAll(devices);
    clock += kMenuFrame;
  }
  return done();
}

// Joins the ids in list order, so two devices that hold the same players in different seats give
// different texts.
std::string seatsText(const GameGUIController& gui) {
  std::string out;
  for (auto& s : gui.playerObjects) out += (out.empty() ? "" : ",") + s->id;
  return out;
}

// The path of the mode toggle of `mode` on the screen `screen` ("TablesCanvas", "GameConfiguration/Panel");
// empty for a value that is no variant.
std::string modeTogglePath(const std::string& screen, MyGameMode mode) {
  const board::RuleVariantRow* row = board::findVariant(mode);
  return row ? screen + "/ModeToggles/" + std::string(row->toggleName) : std::string();
}

// The table through the menu: the kind's button, the mode toggle, the stake, Play.
bool chooseTable(SimDevice& d, SimTable table, MyGameMode mode, int stakeIndex) {
  // Everything but the two public kinds takes the private-room button. Offline play has its own
  // path in runMatchmakingMatch and does not come through here.
  const char* kind = table == SimTable::TwoSeats ? "MenuCanvas/TwoPlayersButton"
                     : table == SimTable::FourSeats ? "MenuCanvas/FourPlayersButton"
                                                    : "MenuCanvas/PrivateRoomButton";
  if (!d.tap(kind)) return false;
  // The first variant's toggle is on when the screen opens.
  if (mode != board::kRuleVariants[0].mode && !d.tap(modeTogglePath("GameConfiguration/Panel", mode)))
    return false;
  // The stake is reached by counting up from the screen's initial one: index 2 means two taps on
  // plus. A tap that fails ends the attempt, since going on would play for the wrong stake.
  for (int i = 0; i < stakeIndex; ++i)
    if (!d.tap("GameConfiguration/Panel/PlusButton")) return false;
  return d.tap("GameConfiguration/Panel/PlayButton");
}

bool joinByCode(SimDevice& d, const std::string& code) {
  if (!d.tap("MenuCanvas/JoinByCodeButton")) return false;
  {
    // The scope covers finding and filling the field and ends with the block; the tap on the join
    // button opens its own.
    App::Scope scope(*d.app);
    SceneObject* o = d.at("EnterPrivateCodeDialog/Panel/CodeField");
    if (!o) return false;
    o->GetComponent<InputField>()->setText(code);
  }
  return d.tap("EnterPrivateCodeDialog/Panel/JoinButton");
}

// Takes the outcome by value and hands it back marked, so a failing step can leave the run in one
// return statement with the place and the virtual time filled in.
MatchmakingOutcome hung(MatchmakingOutcome out, std::string where, double clock) {
  out.hung = true;
  out.problem = std::move(where);
  out.virtualSeconds = clock;
  return out;
}

}  // namespace

bool playable(int devices, SimTable table, std::string* why) {
  // Stores the reason only if the caller asked for one, and returns false so that each rule below
  // fits in one statement.
  auto no = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (devices < 1 || devices > 4) return no("1 to 4 devices");
  if (table == SimTable::Private && devices < 2) return no("a private room gets no bots: it needs two devices");
  if (table == SimTable::TwoSeats && devices > 2) return no("a two-seat table takes two devices at most");
  if (table == SimTable::Offline && devices != 1) return no("offline play is one device's");
  return true;
}

// Runs sign-in, table search, match start, play and the final checks in that order. The waits
// before play have their own limits, such as 60 virtual seconds for sign-in and 20 for a search
// step, and a step that fails returns at once through hung. maxVirtualSeconds limits the play
// phase alone, counted from playStart.
MatchmakingOutcome runMatchmakingMatch(const MatchmakingSetup& setup) {
  MatchmakingOutcome out;
  double clock = 0;
  // The scenes are registered before any device loads one by name.
  registerLoginSplashScene();
  registerMenuScene();
  registerGameScene();

  // Declared before the services and the devices, so it is destroyed after them and the folder
  // object outlives everything that stores data under its path.
  TempFolder folder("tumbledash-mmsim-");  // the run's store
  HostedServicesSettings settings;
  settings.dataDir = folder.path().string();
  auto services = std::make_shared<HostedServices>(settings);

  // Devices, each from its start screen to the main menu as a new guest.
  MenuDevices devices;
  for (int i = 0; i < setup.devices; ++i) {
    auto d = std::make_unique<SimDevice>();
    // Each device gets its own repeatable seed: run seed 2 gives 2000, 2001 and so on. With at
    // most four devices, neighbouring run seeds cannot overlap.
    d->app = std::make_unique<App>(App::Options{.seed = setup.seed * 1000 + static_cast<uint64_t>(i),
                                                .name = fmt::format("device{}", i)});
    // All devices share one set of services but have their own simulated link, whose seed also
    // differs: run seed 1 gives device 3 the value 19. The services are installed before the first
    // scene loads.
    installInProcessServices(*d->app, services,
                             LinkSimulation{setup.latencySeconds, setup.jitterSeconds, setup.seed * 16 + i});
    App::Scope scope(*d->app);
    d->app->scenes().LoadScene(kLoginSplashScene);
    d->app->tick(kMenuFrame);
    // The lookup includes inactive objects, and a missing manager is reported as a failed start
    // instead of being dereferenced.
    SceneObject* manager = d->app->scenes().FindIncludingInactive(SessionManager::kObjectName);
    if (!manager) return hung(out, "no session manager on the start screen", clock);
    // Sign-in is started on the component directly; the steps after it go through taps and the
    // code field.
    manager->GetComponent<SessionManager>()->Login();
    devices.push_back(std::move(d));
  }
  const auto allIn = [&](const char* scene) {
    return std::all_of(devices.begin(), devices.end(), [&](auto& d) { return d->scene() == scene; });
  };
  if (!tickUntil(devices, [&] { return allIn(kMenuSceneName); }, 60, clock)) return hung(out, "sign-in", clock);
  tickAll(devices);  // the menu starts
  clock += kMenuFrame;
  // The result is ignored on purpose: a device that shows no such dialog simply carries on.
  for (auto& d : devices) d->tap("CookiesDialog/OkButton");

  // Matchmaking, through the menu.
  const double searchStart = clock;
  if (setup.table == SimTable::Offline) {
    SimDevice& d = *devices[0];
    // The mode toggle is tapped for every variant here, the first one included. The stake index is
    // capped at 3, so --stake 5 opens the same table as --stake 3.
    if (!d.tap("MenuCanvas/PlayOfflineButton") || !d.tap(modeTogglePath("TablesCanvas", setup.mode)) ||
        !d.tap(fmt::format("TablesCanvas/Table4_{}", kTableListStakes[std::min(setup.stakeIndex, 3)])))
      return hung(out, "offline table list", clock);
  } else if (setup.table == SimTable::Private) {
    SimDevice& host = *devices[0];
    if (!chooseTable(host, setup.table, setup.mode, setup.stakeIndex)) return hung(out, "private room menu", clock);
    const std::string codePath = "MatchPlayers/MatchPlayersCanvas/RoomID/RoomIDText";
    // The label is polled until its text has the form of a room code, so an empty or placeholder
    // text is not passed on to the guests.
    if (!tickUntil(devices, [&] { return online::isPrivateRoomCode(host.text(codePath)); }, 20, clock))
      return hung(out, "private room code", clock);
    const std::string code = host.text(codePath);
    // Guests enter one at a time, each waiting until the one before is in the room. This fixes the
    // order of arrival and lets a failure name the device concerned.
    for (size_t i = 1; i < devices.size(); ++i) {
      if (!joinByCode(*devices[i], code)) return hung(out, fmt::format("device {} join by code", i), clock);
      if (!tickUntil(devices, [&] { return devices[i]->inRoom(); }, 20, clock))
        return hung(out, fmt::format("device {} entering the private room", i), clock);
    }
    // The host's count includes the host itself: with three devices it waits for 3, not 2.
    // Starting before that could leave a guest out.
    if (!tickUntil(devices, [&] { return host.gm().currentPlayersCount >= setup.devices; }, 20, clock))
      return hung(out, "private room filling", clock);
    const std::string start = "MatchPlayers/MatchPlayersCanvas/StartButtonPrivate";
    // With two or three devices the host has to press start, once the button can be used. With
    // four no tap is made and the run goes straight on to waiting for the match.
    if (setup.devices < 4) {
      if (!tickUntil(devices, [&] { return host.usable(start); }, 5, clock)) return hung(out, "start button", clock);
      host.tap(start);
    }
  } else {
    // Players arrive one after the other at the same table.
    for (size_t i = 0; i < devices.size(); ++i) {
      // The next device begins its search only after this one has arrived, so the devices do not
      // search at the same moment.
      if (!chooseTable(*devices[i], setup.table, setup.mode, setup.stakeIndex))
        return hung(out, fmt::format("device {} table menu", i), clock);
      // Either sign counts as arrival, since a device may already have gone on to the game scene
      // when it is polled.
      if (!tickUntil(devices, [&] { return devices[i]->inRoom() || devices[i]->gm().gameSceneStarted; }, 20, clock))
        return hung(out, fmt::format("device {} search", i), clock);
    }
  }

  // Until the match runs on every device; each device's turn manager is hooked as soon as it exists.
  auto hook = [&] {
    for (size_t i = 0; i < devices.size(); ++i) {
      SimDevice& d = *devices[i];
      // A device whose gui is set is passed over, which keeps the callback and the AutoPlayer from
      // being added twice.
      if (d.gui || d.scene() != kGameSceneName) continue;
      d.gui = findGameGui(*d.app);
      if (!d.gui) continue;
      App* app = d.app.get();
      SimDevice* dev = &d;
      // The record is compared as plain text, so whatever is put into it must be the same on every
      // device for the same turn. A time or a device name here would make every match diverge. The
      // captured pointers stay valid because app and device live on the heap until the end of the
      // run.
      d.gui->onTurnGiven = [app, dev] {
        dev->turns.push_back(fmt::format("seat {} order [{}] board {}", dev->gui->currentPlayerIndex,
                                         finishingOrderText(*dev->gui), gameBoardText(*app)));
      };
      // The players differ between devices but repeat between runs: seed 1 gives device 2 the
      // value 133.
      d.gui->gameObject().AddComponent<AutoPlayer>(setup.seed * 131 + i, 0.03f);
    }
    return std::all_of(devices.begin(), devices.end(), [](auto& d) { return d->gui != nullptr; });
  };
  if (!tickUntil(devices, hook, 60, clock)) {
    // Lists the scene of every device in order, which shows who was left behind.
    std::string where = "match start:";
    for (auto& d : devices) where += " " + d->scene();
    return hung(out, where, clock);
  }
  out.searchSeconds = clock - searchStart;

  // Play, comparing every device's record turn by turn after every frame.
  size_t checked = 0;
  // Seats are compared once, on the first frame where every device has its player objects; before
  // that, a device still loading would look like a difference.
  bool seatsChecked = false;
  // The match is over only when the finish window is up on every device. The gui pointers are set
  // by now, because the hook succeeded for all.
  auto over = [&] { return std::all_of(devices.begin(), devices.end(), [](auto& d) { return d->gui->FinishWindowActive(); }); };
  const double playStart = clock;
  while (!over() && clock - playStart < setup.maxVirtualSeconds) {
    tickAll(devices);
    clock += kMenuFrame;
    if (!seatsChecked && std::all_of(devices.begin(), devices.end(), [](auto& d) { return !d->gui->playerObjects.empty(); })) {
      seatsChecked = true;
      for (size_t i = 1; i < devices.size(); ++i)
        if (seatsText(*devices[i]->gui) != seatsText(*devices[0]->gui)) {
          out.diverged = true;
          out.problem = fmt::format("seats: device0 [{}] vs device{} [{}]", seatsText(*devices[0]->gui), i,
                                    seatsText(*devices[i]->gui));
        }
    }
    // Devices may run ahead of each other because of link delays, so only turns that all have
    // recorded are compared. With 7, 5 and 6 turns recorded, common is 5 and the rest wait for a
    // later frame.
    size_t common = SIZE_MAX;
    for (auto& d : devices) common = std::min(common, d->turns.size());
    // The position is kept between frames, so each turn is compared once, against device 0. The
    // first difference stops the loop, because later turns would only repeat its effects.
    for (; checked < common && !out.diverged; ++checked)
      for (size_t i = 1; i < devices.size(); ++i)
        if (devices[i]->turns[checked] != devices[0]->turns[checked]) {
          out.diverged = true;
          out.problem = fmt::format("turn {}: device0 \"{}\" vs device{} \"{}\"", checked + 1,
                                    devices[0]->turns[checked], i, devices[i]->turns[checked]);
          break;
        }
    if (out.diverged) break;
  }
  out.virtualSeconds = clock;
  // Asked again because the loop also ends on divergence or when time runs out.
  out.finished = over();
  const GameGUIController& first = *devices[0]->gui;
  out.seats = static_cast<int>(first.playerObjects.size());
  for (auto& s : first.playerObjects) out.bots += s->isBot;
  out.turns = static_cast<int>(devices[0]->turns.size());
  for (auto& s : first.playersFinished) out.finishingOrder.push_back(s->id);
  // The loop compares only the turns all devices share. A device that gave 41 turns where another
  // gave 40 passes it, so the number of turns and the final order are compared here.
  if (out.finished && !out.diverged)
    for (size_t i = 1; i < devices.size(); ++i)
      if (finishingOrderText(*devices[i]->gui) != finishingOrderText(first) || devices[i]->turns.size() != devices[0]->turns.size()) {
        out.diverged = true;
        out.problem = fmt::format("end: device0 [{}] after {} turns vs device{} [{}] after {} turns", finishingOrderText(first),
                                  devices[0]->turns.size(), i, finishingOrderText(*devices[i]->gui), devices[i]->turns.size());
        break;
      }
  // Neither finished nor diverged leaves just the time limit as the reason the loop ended.
  out.hung = !out.finished && !out.diverged;
  if (out.hung) out.problem = fmt::format("the match did not end within {:.0f} s", setup.maxVirtualSeconds);
  // A match that ended without a device's own player ever playing did not run as it should: its seat was
  // lost on the way.
  if (out.finished && !out.diverged)
    for (size_t i = 0; i < devices.size(); ++i) {
      auto* player = devices[i]->gui->gameObject().GetComponent<AutoPlayer>();
      if (player && player->taps() == 0) {
        // Finished is withdrawn as hung is set, so that the summary counts the match once.
        out.finished = false;
        out.hung = true;
        out.problem = fmt::format("device {}'s own seat never played", i);
        break;
      }
    }

  // Scenes are torn down inside their own app's scope while all devices still exist. The gui
  // pointers must not be used from here on; what the caller needs has already been copied into the
  // outcome.
  for (auto& d : devices) {
    App::Scope scope(*d->app);
    d->app->scenes().destroyEverything();
  }
  devices.clear();
  return out;
}

// ------------------------------------------------------------------ command line

std::optional<MatchmakingOptions> parseMatchmakingOptions(const std::vector<std::string>& args, std::string* error) {
  // Options that are not given keep the defaults of the struct.
  MatchmakingOptions o;
  auto fail = [&](std::string why) -> std::optional<MatchmakingOptions> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Accepts a text only if the number uses all of it: "12x" stops at the x and is refused, as are
  // an empty text and a value too large for the type.
  auto number = [](const std::string& text, auto& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Every option here takes a value, so this is checked before the name is looked at; an unknown
    // option in last place is reported as missing its value.
    if (i + 1 >= args.size()) return fail("missing value after " + a);
    const std::string& v = args[++i];
    if (a == "--devices") {
      if (!number(v, o.devices) || o.devices < 1 || o.devices > 4) return fail("--devices takes 1 to 4");
    } else if (a == "--table") {
      if (v == "two") o.tables = {SimTable::TwoSeats};
      else if (v == "four") o.tables = {SimTable::FourSeats};
      else if (v == "private") o.tables = {SimTable::Private};
      else if (v == "offline") o.tables = {SimTable::Offline};
      else if (v != "all") return fail("--table takes two, four, private, offline or all");
    } else if (a == "--mode") {
      auto modes = parseModeOption(v);
      if (!modes) return fail(modeOptionError());
      o.modes = std::move(*modes);
    } else if (a == "--stake") {
      if (!number(v, o.stakeIndex) || o.stakeIndex < 0 || o.stakeIndex > 7) return fail("--stake takes 0 to 7");
    } else if (a == "--seed") {
      if (!number(v, o.seed)) return fail("--seed takes a number");
    } else if (a == "--matches") {
      if (!number(v, o.matches) || o.matches < 1) return fail("--matches takes a positive number");
    } else if (a == "--latency-ms") {
      if (!number(v, o.latencyMs) || o.latencyMs < 0) return fail("--latency-ms takes a number of milliseconds");
    } else if (a == "--jitter-ms") {
      if (!number(v, o.jitterMs) || o.jitterMs < 0) return fail("--jitter-ms takes a number of milliseconds");
    } else {
      return fail("unknown option " + a);
    }
  }
  return o;
}

std::string MatchmakingSummary::line() const {
  std::string s = fmt::format("matches: {}, finished: {}, diverged: {}, hung: {}", matches, finished, diverged, hung);
  if (skipped) s += fmt::format(", skipped: {}", skipped);
  return s;
}

// Counts like an odometer with the table as the fastest wheel, then the mode, then the seed. With
// three tables, three modes and first seed 1, index 4 gives the second table and second mode with
// seed 1, and index 10 gives the second table and first mode with seed 2. Both lists must be
// non-empty, as their sizes are divisors.
MatchmakingSetup matchmakingSetup(const MatchmakingOptions& options, int i) {
  MatchmakingSetup s;
  const int tables = static_cast<int>(options.tables.size());
  const int modes = static_cast<int>(options.modes.size());
  s.devices = options.devices;
  s.table = options.tables[i % tables];
  s.mode = options.modes[(i / tables) % modes];
  s.stakeIndex = options.stakeIndex;
  s.seed = options.seed + static_cast<uint64_t>(i / (tables * modes));
  s.latencySeconds = options.latencyMs / 1000.0;
  s.jitterSeconds = options.jitterMs / 1000.0;
  return s;
}

MatchmakingSummary runMatchmakingAll(const MatchmakingOptions& options,
                                     const std::function<void(const std::string&)>& onMatch) {
  MatchmakingSummary sum;
  // A skipped combination uses up its index. Three devices with the default tables and --matches 3
  // therefore play two matches and skip the two-seat one.
  for (int i = 0; i < options.matches; ++i) {
    const MatchmakingSetup s = matchmakingSetup(options, i);
    std::string head = fmt::format("match {}: {} devices, {} table, {}, stake index {}, seed {}", i + 1, s.devices,
                                   tableName(s.table), modeName(s.mode), s.stakeIndex, s.seed);
    std::string why;
    if (!playable(s.devices, s.table, &why)) {
      ++sum.skipped;
      if (onMatch) onMatch(head + ": skipped, " + why);
      continue;
    }
    const MatchmakingOutcome o = runMatchmakingMatch(s);
    ++sum.matches;
    // A match can reach its end and still diverge in the final check; it then counts as diverged
    // only. Finished, diverged and hung thus add up to the matches run.
    sum.finished += o.finished && !o.diverged;
    sum.diverged += o.diverged;
    sum.hung += o.hung;
    // Without a callback the counting above still takes place.
    if (!onMatch) continue;
    if (o.diverged) onMatch(head + ": DIVERGED " + o.problem);
    else if (o.hung) onMatch(head + fmt::format(": HUNG after {:.0f} s virtual, {}", o.virtualSeconds, o.problem));
    else {
      std::string order;
      // Bot ids, recognised by their prefix, are printed whole; other ids are cut to six
      // characters to keep the line short.
      for (auto& id : o.finishingOrder) order += (order.empty() ? "" : ",") + (id.rfind("_BOT", 0) == 0 ? id : id.substr(0, 6));
      onMatch(head + fmt::format(": {} seats ({} bots), match after {:.1f} s, finished in {:.0f} s virtual, {} turns, order {}",
                                 o.seats, o.bots, o.searchSeconds, o.virtualSeconds, o.turns, order));
    }
  }
  return sum;
}

int matchmakingMain(const std::vector<std::string>& args, const std::function<void(const std::string&)>& print) {
  std::string error;
  auto options = parseMatchmakingOptions(args, &error);
  if (!options) {
    print("tumbledash-sim --matchmaking: " + error);
    return 2;
  }
  const MatchmakingSummary sum = runMatchmakingAll(*options, print);
  print(sum.line());
  // Skipped matches do not affect the exit code.
  return sum.diverged == 0 && sum.hung == 0 ? 0 : 1;
}

}  // namespace td::sim
