// The window's CPU use while it idles in the main menu: the game as it ships (embedded services, the three
// scenes, the software renderer on SDL's offscreen driver) signs in as a guest, reaches the menu, and then
// sits there untouched for ten seconds on the real clock, in the window's own loop, drawing as a visible
// window does (WindowOptions::drawAsVisible). The process's CPU time over those seconds (user + system, every
// thread, from getrusage) divided by the wall time is the figure; the goal is under 5 % of one core.
//
//   bench_idle_menu_cpu [--seconds N]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/app.h"
#include "platform/render/window.h"
#include "platform/services/in_process_services.h"
#include "scenes/all_scenes.h"
#include "server/hosted_services.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--seconds") seconds = std::max(1.0, std::atof(argv[i + 1]));
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("td_idle_bench_" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  // The way to the menu, then the idle span: the script's "wait" is the measured stretch, marked by the two
  // log lines around it.
  const std::filesystem::path script = data / "idle.script";
  std::ofstream(script) << "waitfor GuestLoginButton 20\n"
                           "tap GuestLoginButton\n"
                           "waitfor TwoPlayersButton 60\n"
                           "tap CookiesDialog/OkButton\n"
                           "wait 1\n"
                           "waitlog \"Joined lobby\" 30\n"
                           "wait " << seconds << "\n"
                           "quit 0\n";
  double cpu0 = -1, cpu1 = -1;
  Clock::time_point wall0, wall1;
  int status = 0;
  {
    td::HostedServicesSettings settings;
    settings.dataDir = data.string();
    auto services = std::make_shared<td::HostedServices>(settings);
    td::App app(td::App::Options{.dataDir = data, .seed = 7, .name = "bench", .realWallClock = true});
    td::installInProcessServices(app, services);
    td::registerAllScenes();
    app.log().addSink([&](td::LogLevel, std::string_view text) {
      if (text.find("script: line 7: wait") != std::string::npos) {
        cpu0 = cpuSeconds();
        wall0 = Clock::now();
      } else if (text.find("script: line 8: quit") != std::string::npos) {
        cpu1 = cpuSeconds();
        wall1 = Clock::now();
      }
    });
    app.scenes().LoadScene("LoginSplash");
    td::WindowOptions options;
    options.headless = true;
    options.drawAsVisible = true;
    options.scriptPath = script;
    status = td::runWindow(app, options);
  }
  std::filesystem::remove_all(data);
  if (status != 0 || cpu0 < 0 || cpu1 < 0) {
    std::fprintf(stderr, "idle_menu_cpu: the menu was not reached or the idle span not measured (status %d)\n", status);
    return 1;
  }
  const double wall = std::chrono::duration<double>(wall1 - wall0).count();
  const double share = 100.0 * (cpu1 - cpu0) / wall;
  std::printf("idle_menu_cpu_percent %8.2f   (%.2f s CPU over %.2f s idling in the menu; goal under 5)  %s\n", share,
              cpu1 - cpu0, wall, share < 5 ? "ok" : "OVER");
  return share < 5 ? 0 : 1;
}
