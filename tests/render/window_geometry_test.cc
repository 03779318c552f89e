// The window's remembered place: window.json is read back only when it holds a whole geometry, the place is
// moved onto the displays there are, and a visible window opens there, toggles full screen on F11 and keeps
// its windowed place while full screen; headless windows neither read nor write the file.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>

#include "platform/engine/engine.h"
#include "platform/render/window.h"
#include "platform/render/window_geometry.h"
#include "test_support.h"

namespace td {

void PrintTo(const WindowGeometry& g, std::ostream* out) {
  *out << "{" << g.x << ", " << g.y << ", " << g.width << " x " << g.height << (g.fullscreen ? ", full screen}" : "}");
}

namespace {

std::filesystem::path write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file) << text;
  return file;
}

TEST(WindowGeometryFile, ReadsBackWhatWasWrittenAndRefusesWhatIsNoGeometry) {
  testing::TempDir dir;
  const auto file = dir.path() / "window.json";
  const WindowGeometry kept{-30, 1200, 800, 600, true};
  std::string error;
  ASSERT_TRUE(saveWindowGeometry(file, kept, &error)) << error;
  EXPECT_EQ(loadWindowGeometry(file), kept);

  EXPECT_EQ(loadWindowGeometry(write(file, R"({"x": 1, "y": 2, "width": 300, "height": 400})"))->fullscreen, false);
  EXPECT_FALSE(loadWindowGeometry(dir.path() / "missing.json"));
  for (const char* text : {"", "not json", "[1, 2, 3, 4]", R"({"x": 1, "y": 2, "width": 300})",
                           R"({"x": 1, "y": 2, "width": "300", "height": 400})",
                           R"({"x": 1.5, "y": 2, "width": 300, "height": 400})",
                           R"({"x": 1, "y": 2, "width": 10, "height": 400})",
                           R"({"x": 1, "y": 2, "width": 300, "height": -400})"}) {
    EXPECT_FALSE(loadWindowGeometry(write(file, text))) << text;
  }
}

TEST(WindowGeometryFit, KeepsTheWindowOnADisplayThereIs) {
  const std::vector<DisplayArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    WindowGeometry saved, fitted;
  };
  const Case cases[] = {
      {"inside the first display: as it was", {100, 50, 540, 960, false}, {100, 50, 540, 960, false}},
      {"on the second display: stays there", {2000, 10, 540, 960, true}, {2000, 10, 540, 960, true}},
      {"hanging over the right edge: moved in", {2900, 100, 540, 960, false}, {2660, 64, 540, 960, false}},
      {"taller than its display: shrunk to it", {100, 0, 540, 2000, false}, {100, 0, 540, 1080, false}},
      {"on a display gone since: centred on the first", {5000, 3000, 540, 960, false}, {690, 60, 540, 960, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(fitToDisplays(c.saved, two), c.fitted) << c.what;
  const WindowGeometry anywhere{-5000, -5000, 800, 600, false};
  EXPECT_EQ(fitToDisplays(anywhere, {}), anywhere) << "no display known: left alone";
}

// A visible window on SDL's offscreen driver: it has a display, places windows and changes full screen.
// It draws in software: an OpenGL driver loaded and unloaded here would leave leaks no one can name.
class RememberedWindowTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  App app{App::Options{}};
  std::filesystem::path file = dir.path() / "window.json";

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  }
  void TearDown() override {
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
  }
  std::unique_ptr<Window> open(bool headless) {
    WindowOptions o;
    o.headless = headless;
    o.width = 360;
    o.height = 640;
    o.geometryFile = file;
    std::string error;
    auto w = Window::open(app, o, &error);
    EXPECT_TRUE(w) << error;
    return w;
  }
  static void pressF11() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&e);
  }
};

TEST_F(RememberedWindowTest, OpensWhereItWasAndKeepsItsWindowedPlaceThroughFullScreen) {
  std::string error;
  ASSERT_TRUE(saveWindowGeometry(file, {40, 30, 400, 700, false}, &error)) << error;
  auto window = open(false);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->geometry(), (WindowGeometry{40, 30, 400, 700, false}));

  pressF11();
  window->frame(1.0 / 60);
  ASSERT_TRUE(window->fullscreen());
  EXPECT_EQ(window->geometry(), (WindowGeometry{40, 30, 400, 700, true}));
  window.reset();
  EXPECT_EQ(loadWindowGeometry(file), (WindowGeometry{40, 30, 400, 700, true}));

  // The next start is full screen again; F11 brings back the window it came from.
  window = open(false);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->fullscreen());
  pressF11();
  window->frame(1.0 / 60);
  EXPECT_FALSE(window->fullscreen());
  EXPECT_EQ(window->geometry(), (WindowGeometry{40, 30, 400, 700, false}));
  window.reset();
  EXPECT_EQ(loadWindowGeometry(file), (WindowGeometry{40, 30, 400, 700, false}));
}

TEST_F(RememberedWindowTest, AHeadlessWindowNeitherReadsNorWritesThePlace) {
  const std::string saved = R"({"x": 40, "y": 30, "width": 400, "height": 700, "fullscreen": true})";
  write(file, saved);
  auto window = open(true);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->geometry().width, 360);
  EXPECT_EQ(window->geometry().height, 640);
  EXPECT_FALSE(window->fullscreen());
  window.reset();
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved);
}

}  // namespace
}  // namespace td
