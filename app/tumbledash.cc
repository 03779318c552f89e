// tumbledash: the game. With no --server it runs the hosted services in its own process (accounts and records
// in SQLite under the data folder), opens the window and starts at the sign-in screen.
//
//   tumbledash [--data DIR] [--seed N] [--headless] [--script FILE | --demo] [--screenshots DIR] [--verbose]
//
// Every log line goes to tumbledash.log in the data folder (size-bounded, rotated); the console shows only
// errors and a few status lines (where the data and screenshots are, which services), or, with --verbose,
// every log line as well.
//
// --demo plays the scripted demo match (unpaced: as fast as the machine draws). Without a display (and
// without --headless or a script) the game says so and plays the demo headless instead, writing a
// screenshot of each scene into the folder it names.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/engine/app.h"
#include "platform/engine/data_dir.h"
#include "platform/render/app_icon.h"
#include "platform/render/window.h"
#include "core/game_settings.h"
#include "menu/ads/house_ads_endpoint.h"
#include "server/net/house_ads_listener.h"
#include "platform/services/in_process_services.h"
#include "platform/services/network_services.h"
#include "platform/services/oidc_social_sdk.h"
#include "platform/net/http_client.h"
#include "scenes/all_scenes.h"
#include "scenes/autoplay.h"
#include "scenes/demo_script.h"
#include "server/hosted_services.h"
#include "server/id_token_verifier.h"

namespace {

void usage() {
  std::printf(
      "usage: tumbledash [--data DIR] [--seed N] [--headless] [--script FILE] [--screenshots DIR] [--verbose]\n"
      "                  [--server URL [--server-ca FILE] [--insecure]]\n"
      "  --data DIR         the game's data folder (default $XDG_DATA_HOME/tumbledash or ~/.local/share/tumbledash)\n"
      "  --seed N           seed of the game's random draws (default: drawn at start)\n"
      "  --headless         no window and no sound device (offscreen drawing)\n"
      "  --script FILE      drive the game with a script, as a person would\n"
      "  --demo             play the scripted demo match (guest sign-in, a two-player table, the match)\n"
      "  --screenshots DIR  where the script's screenshots go (default DATA/screenshots)\n"
      "  --verbose          every log line on stderr too (always in DATA/tumbledash.log)\n"
      "  --server URL       play on tumbledash-server at ws://HOST:PORT or wss://HOST:PORT (default: embedded)\n"
      "  --server-ca FILE   trust this CA bundle for wss:// instead of the system store\n"
      "  --insecure         allow plain ws:// to a host that is not loopback (passwords cross unencrypted)\n"
      "  --speed N          run the game's clock in fixed steps at N times real time (scripted runs)\n"
      "  --write-icon FILE  write the game's icon as a PNG of --icon-size N pixels (default 256) and exit\n");
}

bool haveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path data = td::defaultDataDir();
  std::filesystem::path script, screenshots, iconFile;
  int iconSize = 256;
  bool headless = false, seedGiven = false, demo = false, verbose = false, insecure = false;
  std::string serverUrl, serverCa;
  double speed = 0;
  uint64_t seed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tumbledash: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data") data = value();
    else if (a == "--seed") {
      seed = std::strtoull(value(), nullptr, 10);
      seedGiven = true;
    } else if (a == "--headless") headless = true;
    else if (a == "--script") script = value();
    else if (a == "--demo") demo = true;
    else if (a == "--screenshots") screenshots = value();
    else if (a == "--verbose") verbose = true;
    else if (a == "--server") serverUrl = value();
    else if (a == "--server-ca") serverCa = value();
    else if (a == "--insecure") insecure = true;
    else if (a == "--speed") speed = std::strtod(value(), nullptr);
    else if (a == "--write-icon") iconFile = value();
    else if (a == "--icon-size") iconSize = std::atoi(value());
    else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "tumbledash: unknown option %s\n", a.c_str());
      usage();
      return 2;
    }
  }
  std::string error;
  // The build draws the desktop's icons with this; it touches no data folder.
  if (!iconFile.empty()) {
    if (td::writeAppIconPng(iconFile, iconSize, &error)) return 0;
    std::fprintf(stderr, "tumbledash: cannot write the icon %s\n", error.c_str());
    return 1;
  }
  if (!td::ensureDataDir(data, &error)) {
    std::fprintf(stderr, "tumbledash: %s\n", error.c_str());
    return 1;
  }
  if (screenshots.empty()) screenshots = data / "screenshots";
  // 64 bits from the system: the match's secret dice chain is drawn from this generator.
  if (!seedGiven) {
    std::random_device rd;
    seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
  }

  if (!headless && script.empty() && !demo && !haveDisplay()) {
    demo = headless = true;
    std::printf(
        "tumbledash: no display found, so the game plays its scripted demo match headless.\n"
        "Screenshots of each scene go to %s\n",
        screenshots.c_str());
    std::fflush(stdout);
  }
  const std::filesystem::path logFile = data / "tumbledash.log";
  td::App app(td::App::Options{.dataDir = data, .seed = seed, .name = "tumbledash", .realWallClock = true,
                               .console = verbose ? td::ConsoleLog::Everything : td::ConsoleLog::Errors,
                               .logFile = logFile});
  if (demo) {  // written for this folder: what it signs in as by itself and what it was asked before
    script = data / "demo.script";
    std::ofstream(script) << td::demoScript(app.prefs());
  }
  std::printf("tumbledash: data folder %s, log in %s\n", data.c_str(), logFile.c_str());
  if (!script.empty()) std::printf("tumbledash: screenshots go to %s\n", screenshots.c_str());
  std::fflush(stdout);
  // The server: --server, else the settings file's "server"; none: the services run in this process.
  // Read once, here, and kept by the App: the game reads the same settings later.
  auto loaded = std::make_shared<td::GameSettings>(td::GameSettings::load(data, &app.log()));
  app.provide<td::GameSettings>(loaded);
  const td::GameSettings& settings = *loaded;
  if (serverUrl.empty()) serverUrl = settings.server;
  if (serverCa.empty()) serverCa = settings.serverCaFile;
  insecure = insecure || settings.serverInsecure == "true";
  std::shared_ptr<td::HostedServices> services;
  // The social sign-in's identity provider, when one is configured: the game signs in there in the browser,
  // and the embedded backend checks the ID tokens it brings against the provider's published keys.
  static const td::SystemServiceClock serviceClock;
  std::unique_ptr<td::IdTokenVerifier> idTokens;
  std::jthread keysAhead;  // the embedded backend's first fetch of the provider's keys; joined before they go
  if (settings.socialSignInConfigured()) {
    app.provide<td::SocialSdk>(std::make_shared<td::OidcSocialSdk>(
        app, td::OidcSettings{settings.socialIssuer, settings.socialClientId},
        [&app](const std::string& url) { app.platform().openUrl(url); }));
    idTokens = std::make_unique<td::IdTokenVerifier>(
        td::IdTokenVerifierSettings{settings.socialIssuer, settings.socialClientId}, serviceClock,
        td::httpGetBody,
        [&app](const std::string& line) { app.post([&app, line] { app.log().error(line); }); });
    std::printf("tumbledash: social sign-in through %s\n", settings.socialIssuer.c_str());
  }
  if (!serverUrl.empty()) {
    if (auto refused = td::installNetworkServices(app, {serverUrl, serverCa, insecure})) {
      std::fprintf(stderr, "tumbledash: cannot use the server %s: %s\n", serverUrl.c_str(), refused->c_str());
      return 2;
    }
    std::printf("tumbledash: playing on the server %s\n", serverUrl.c_str());
  } else {
    try {
      td::HostedServicesSettings embedded;
      embedded.dataDir = data.string();
      embedded.social = idTokens.get();
      services = std::make_shared<td::HostedServices>(embedded);
      // The embedded backend checks tokens on the App's thread: the keys are fetched before the first login.
      if (idTokens) keysAhead = std::jthread([verifier = idTokens.get()] { verifier->fetchKeysAhead(); });
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tumbledash: the embedded services could not open their store in %s: %s\n", data.c_str(),
                   e.what());
      return 1;
    }
    td::installInProcessServices(app, services);
    std::printf("tumbledash: services embedded in this process, stores in %s\n", data.c_str());
  }
  // House ads: the operator's address, else the game server's, else the embedded listener over the folder.
  std::unique_ptr<td::HouseAdsListener> houseAds;
  std::string houseAdsUrl = settings.houseAdsServer;
  if (houseAdsUrl.empty() && !serverUrl.empty()) houseAdsUrl = td::houseAdsUrlOfServer(serverUrl);
  if (houseAdsUrl.empty()) {
    const std::filesystem::path folder =
        settings.houseAdsFolder.empty() ? data / "house-ads" : std::filesystem::path(settings.houseAdsFolder);
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
      try {
        td::App* device = &app;
        houseAds = std::make_unique<td::HouseAdsListener>(
            td::HouseAdsSettings{.folder = folder},
            [device](const std::string& line) { device->post([device, line] { device->log().info(line); }); });
        houseAdsUrl = houseAds->mainUrl();
        app.log().info("House ads served from " + folder.string() + " at " + houseAdsUrl);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "tumbledash: house ads are off: %s\n", e.what());
      }
    } else {
      app.log().info("House ads: no folder " + folder.string() + ", none are served");
    }
  }
  app.provide(std::make_shared<td::HouseAdsEndpoint>(td::HouseAdsEndpoint{houseAdsUrl}));
  std::fflush(stdout);
  td::registerAllScenes();
  td::installAutoplay(app, seed ^ 0x5eedu);
  app.log().info("Game seed " + std::to_string(seed));
  app.scenes().LoadScene("LoginSplash");

  td::WindowOptions options;
  options.headless = headless;
  options.scriptPath = script;
  options.screenshotDir = screenshots;
  options.width = 540;
  options.height = 960;
  options.geometryFile = data / "window.json";  // a visible window only
  options.browser = settings.browser;
  if (demo) options.fixedStep = 1.0 / 30;  // nobody waits for the demo: frames as fast as they draw
  if (speed > 0) {
    options.fixedStep = 1.0 / 30;
    options.speed = speed;
  }
  const int status = td::runWindow(app, options);
  if (status == 3) std::fprintf(stderr, "tumbledash: the window could not open; try --headless\n");
  if (demo) std::printf("tumbledash: the demo %s; screenshots are in %s\n", status == 0 ? "finished" : "failed",
                        screenshots.c_str());
  return status;
}
