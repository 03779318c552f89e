// The playable window's costs, measured on the game as it ships (embedded services, the three scenes, the
// software renderer on SDL's offscreen driver):
//   (a) start to menu: from creating the embedded services to the menu's "TwoPlayersButton" being active,
//       through the start screen's guest sign-in (budget 1.5 s);
//   (b) drawing one frame of a running match at 720 x 1280 (p50 and p99 over several hundred frames of an
//       autoplayed two-seat match; budget p99 under 8 ms);
//   (c) the resident memory of the process during that match (VmRSS; budget 200 MiB).
// A plain program: each measurement is one run of the real start-up, which a repeated micro-benchmark
// would not show. Prints the numbers and whether each is within its budget; exits 1 when one is not.
//
//   bench_window_bench [--frames N] [--seed N] [--keep DIR]
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/app.h"
#include "platform/engine/scene_object.h"
#include "platform/render/scene_layout.h"
#include "platform/render/window.h"
#include "platform/script/script.h"
#include "platform/script/script_driver.h"
#include "platform/services/in_process_services.h"
#include "scenes/all_scenes.h"
#include "scenes/autoplay.h"
#include "server/hosted_services.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// A kB field of /proc/self/status ("VmRSS", "VmHWM"); -1 when it cannot be read.
long statusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

bool active(td::App& app, const char* name) { return app.scenes().Find(name) != nullptr; }

// Runs frames on the real clock, as the window does (no pacing: a person's frame waits for the screen, which
// would only add idle time), drawing every one, until `done` holds or `limitMs` passes.
template <class Done>
bool runUntil(td::App& app, td::Window& window, Done done, double limitMs) {
  const auto t0 = Clock::now();
  auto last = Clock::now();
  while (!done()) {
    if (msSince(t0) > limitMs) return false;
    const auto now = Clock::now();
    const double dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
    last = now;
    if (!window.frame(dt)) return false;
    window.renderer().draw(app);
    SDL_RenderPresent(SDL_GetRenderer(SDL_GetWindowFromID(1)));
  }
  return true;
}

bool tapNamed(td::App& app, td::Window& window, const char* name) {
  td::SceneObject* o = app.scenes().Find(name);
  if (!o) return false;
  td::App::Scope scope(app);
  window.input().tap(td::canvasCentre(*o));
  return true;
}

// The way from the menu into a match, as the demo takes it, with the automatic player on.
constexpr const char* kToMatch = R"script(waitfor CookiesDialog/OkButton 10
tap CookiesDialog/OkButton
tap TwoPlayersButton
waitfor GameConfiguration/Panel/PlayButton 10
tap GameConfiguration/Panel/ModeToggles/Classic
tap GameConfiguration/Panel/PlayButton
autoplay on
waitfor GameSpecific 60
wait 2
)script";

}  // namespace

int main(int argc, char** argv) {
  int frames = 400;
  uint64_t seed = 7;
  std::filesystem::path keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--frames") frames = std::max(10, std::atoi(argv[i + 1]));
    else if (a == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (a == "--keep") keep = argv[i + 1];
  }
  // Offscreen video and silent audio before SDL starts (the window sets them too when headless).
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::filesystem::path data =
      keep.empty() ? std::filesystem::temp_directory_path() / ("td_window_bench_" + std::to_string(getpid())) : keep;
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  int failures = 0;
  {
    // (a) Start to menu.
    const auto t0 = Clock::now();
    td::HostedServicesSettings settings;
    settings.dataDir = data.string();
    auto services = std::make_shared<td::HostedServices>(settings);
    td::App app(td::App::Options{.dataDir = data, .seed = seed, .name = "bench", .realWallClock = true});
    td::installInProcessServices(app, services);
    td::registerAllScenes();
    td::installAutoplay(app, seed ^ 0x5eedu);
    app.scenes().LoadScene("LoginSplash");
    td::WindowOptions options;
    options.headless = true;
    options.width = 720;
    options.height = 1280;
    std::string error;
    std::unique_ptr<td::Window> window = td::Window::open(app, options, &error);
    if (!window) {
      std::fprintf(stderr, "window_bench: the window did not open: %s\n", error.c_str());
      return 3;
    }
    const double openedMs = msSince(t0);
    if (!runUntil(app, *window, [&] { return active(app, "GuestLoginButton"); }, 20000)) {
      std::fprintf(stderr, "window_bench: the start screen never showed GuestLoginButton\n");
      return 1;
    }
    const double startScreenMs = msSince(t0);
    tapNamed(app, *window, "GuestLoginButton");
    if (!runUntil(app, *window, [&] { return active(app, "TwoPlayersButton"); }, 20000)) {
      std::fprintf(stderr, "window_bench: the menu never showed TwoPlayersButton\n");
      return 1;
    }
    const double menuMs = msSince(t0);
    std::printf("start_to_menu_ms      %8.1f   (window open %.1f, start screen %.1f; budget 1500)  %s\n", menuMs,
                openedMs, startScreenMs, menuMs < 1500 ? "ok" : "OVER");
    failures += menuMs >= 1500;

    // Into a match.
    std::string scriptError;
    auto script = td::parseScript(kToMatch, &scriptError);
    if (!script) {
      std::fprintf(stderr, "window_bench: %s\n", scriptError.c_str());
      return 2;
    }
    td::ScriptDriver driver(app, window->input(), std::move(*script));
    window->setScript(&driver);
    if (!runUntil(app, *window, [&] { return driver.finished() || driver.failed(); }, 120000) || driver.failed()) {
      std::fprintf(stderr, "window_bench: the match did not start: %s\n", driver.failure().c_str());
      return 1;
    }
    window->setScript(nullptr);

    // (b) Frames of the running match: the App advances 1/60 s per frame; only drawing is timed.
    SDL_Renderer* sdl = SDL_GetRenderer(SDL_GetWindowFromID(1));
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(sdl, &outW, &outH);
    std::vector<double> drawMs;
    drawMs.reserve(frames);
    for (int f = 0; f < frames; ++f) {
      window->frame(1.0 / 60);
      const auto d0 = Clock::now();
      window->renderer().draw(app);
      SDL_RenderPresent(sdl);
      drawMs.push_back(msSince(d0));
    }
    const bool inMatch = app.scenes().Find("GameSpecific") != nullptr;
    const double p50 = percentile(drawMs, 0.50), p99 = percentile(drawMs, 0.99);
    std::printf("match_frame_ms        p50 %6.2f  p99 %6.2f  max %6.2f   (%d frames at %dx%d%s; budget p99 8)  %s\n",
                p50, p99, *std::max_element(drawMs.begin(), drawMs.end()), frames, outW, outH,
                inMatch ? "" : ", match over before the end", p99 < 8 ? "ok" : "OVER");
    failures += p99 >= 8;

    // (c) Resident memory during the match.
    const long rssKb = statusKb("VmRSS"), hwmKb = statusKb("VmHWM");
    const double rssMiB = rssKb / 1024.0;
    std::printf("match_rss_mib         %8.1f   (peak %.1f; budget 200)  %s\n", rssMiB, hwmKb / 1024.0,
                rssKb >= 0 && rssMiB < 200 ? "ok" : "OVER");
    failures += !(rssKb >= 0 && rssMiB < 200);
    std::printf("textures_cached       %8zu   (%.1f MiB of pixels)\n", window->renderer().textures().size(),
                window->renderer().textures().bytes() / 1048576.0);
  }
  if (keep.empty()) std::filesystem::remove_all(data);
  return failures ? 1 : 0;
}
