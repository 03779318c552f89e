// The window headless: runWindow drives a scene with a script on a fixed step, writes screenshots that
// show what the script did, installs the desktop platform (sound through the dummy driver, share notes) and
// returns the script's status, 1 for a failed step, 2 for a bad script and 4 for a script still running at
// the time limit.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/spinner.h"
#include "platform/render/art_names.h"
#include "platform/render/sound_names.h"
#include "platform/render/window.h"
#include "render_fixture.h"
#include "test_support.h"

namespace td {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  App app{App::Options{}};
  MemoryLogSink log{app.log()};
  SceneObject* welcome = nullptr;

  void SetUp() override {
    App::Scope scope(app);
    SceneObject& root = app.scenes().CreateRoot("Menu");
    root.rect().size = kCanvasSize;
    root.AddComponent<Image>(art::picture(art::kBackgroundMenu));
    SceneObject& play = root.AddChild("Play");
    play.rect().anchoredPosition = {0, -300};
    play.rect().size = {320, 90};
    play.AddComponent<Image>(art::picture(art::kButtonGreen));
    play.AddChild("Caption").AddComponent<Text>("PLAY", 40);
    play.Find("Caption")->rect().size = {300, 80};
    welcome = &root.AddChild("Welcome");
    welcome->rect().anchoredPosition = {0, 200};
    welcome->rect().size = {500, 300};
    welcome->AddComponent<Image>(nullptr, Color::rgb(0xFF2020));
    welcome->AddChild("Title").AddComponent<Text>("Welcome!", 56);
    welcome->Find("Title")->rect().size = {480, 120};
    welcome->SetActive(false);
    play.AddComponent<Button>().onClick.AddListener([this] {
      welcome->SetActive(true);
      App::current().platform().playSound(sound::kClick, 1);
    });
  }

  std::filesystem::path script(const std::string& text) {
    const auto path = dir.path() / "run.script";
    std::ofstream(path) << text;
    return path;
  }
  WindowOptions options(const std::filesystem::path& scriptPath) {
    WindowOptions o;
    o.headless = true;
    o.width = 360;
    o.height = 640;
    o.scriptPath = scriptPath;
    o.screenshotDir = dir.path() / "shots";
    o.fixedStep = 1.0 / 60;
    o.maxSeconds = 30;
    return o;
  }
};

uint32_t pixelOf(SDL_Surface* s, int x, int y) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
  uint32_t word = 0;
  std::memcpy(&word, static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4, 4);
  SDL_FreeSurface(rgba);
  return word;
}

TEST_F(WindowTest, AScriptDrivesTheWindowAndItsScreenshotsShowIt) {
  const int status = runWindow(app, options(script("waitfor Play\n"
                                                   "screenshot before.png\n"
                                                   "tap Play\n"
                                                   "waittext Welcome 2\n"
                                                   "screenshot after.png\n"
                                                   "quit 7\n")));
  EXPECT_EQ(status, 7);
  for (const auto& line : log.texts())
    if (line.rfind("script: ", 0) == 0 || line.rfind("ERROR", 0) == 0) std::printf("  %s\n", line.c_str());
  SDL_Surface* before = IMG_Load((dir.path() / "shots/before.png").string().c_str());
  SDL_Surface* after = IMG_Load((dir.path() / "shots/after.png").string().c_str());
  ASSERT_TRUE(before && after) << IMG_GetError();
  EXPECT_EQ(after->w, 360);
  EXPECT_EQ(after->h, 640);
  // The welcome panel (red, above the centre) is in the second picture only: (0, 200) -> pixel (180, 220).
  const uint32_t was = pixelOf(before, 180, 170), is = pixelOf(after, 180, 170);
  EXPECT_EQ(is >> 8, 0xFF2020u);
  EXPECT_NE(was >> 8, 0xFF2020u);
  SDL_FreeSurface(before);
  SDL_FreeSurface(after);
  std::filesystem::copy_file(dir.path() / "shots/after.png", testing::artifactDir() / "window_after.png",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST_F(WindowTest, TheDesktopPlatformPlaysSoundsAndShowsShareNotes) {
  std::string error;
  auto window = Window::open(app, options({}), &error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(&app.platform(), &window->platform());
  EXPECT_TRUE(window->sounds().isOpen());  // the dummy audio driver
  window->frame(1.0 / 60);
  app.platform().playSound(sound::kDice, 0.5f);
  EXPECT_EQ(window->sounds().playedCount(), 1);
  app.platform().shareText("Join my table: 12345678");
  EXPECT_FALSE(window->platform().currentNote().empty());
  for (int i = 0; i < 200; ++i) window->frame(1.0 / 60);  // 3.3 s later the note is gone
  EXPECT_TRUE(window->platform().currentNote().empty());
  EXPECT_TRUE(app.platform().captureScreenshot((dir.path() / "direct.png").string()));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "direct.png"));
  window.reset();
  // The platform stays in the App, but screenshots need the window.
  EXPECT_FALSE(app.platform().captureScreenshot((dir.path() / "late.png").string()));
}

TEST_F(WindowTest, MouseAndKeyboardEventsReachTheScene) {
  std::string error;
  auto window = Window::open(app, options({}), &error);
  ASSERT_TRUE(window) << error;
  SceneObject* name = nullptr;
  {
    App::Scope scope(app);
    name = &app.scenes().FindByPath("Menu")->AddChild("Name");
    name->rect().anchoredPosition = {0, 500};
    name->rect().size = {400, 80};
    name->AddComponent<InputField>();
  }
  // Canvas (x, y) is window pixel (180 + x / 2, 320 - y / 2) in a 360 x 640 window.
  auto click = [](int x, int y, int releaseX, int releaseY) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x, e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.x = releaseX, e.button.y = releaseY;
    SDL_PushEvent(&e);
  };
  click(180, 470, 300, 600);  // pressed on Play, released elsewhere: no tap
  window->frame(1.0 / 60);
  EXPECT_FALSE(welcome->activeSelf());
  click(180, 470, 185, 472);  // Play at (0, -300)
  window->frame(1.0 / 60);
  EXPECT_TRUE(welcome->activeSelf());

  click(180, 70, 180, 70);  // the name field at (0, 500)
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "Ada");
  SDL_PushEvent(&text);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  SDL_PushEvent(&key);
  window->frame(1.0 / 60);
  EXPECT_EQ(name->GetComponent<InputField>()->text(), "Ad");
  EXPECT_EQ(window->input().focused(), name->GetComponent<InputField>());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window->frame(1.0 / 60));
  for (const auto& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

// A visible window draws a frame only when what it shows changed: a screen at rest costs no drawing, a change
// is drawn in the next frame, a playing animator every frame, and ambient motion (a turning mark) at its own
// modest rate by the game's clock.
TEST_F(WindowTest, AVisibleWindowDrawsOnlyWhatChanged) {
  WindowOptions o = options({});
  o.fixedStep = 0;
  o.drawAsVisible = true;
  std::string error;
  auto window = Window::open(app, o, &error);
  ASSERT_TRUE(window) << error;
  auto frames = [&](int n) {
    const int before = window->drawnFrames();
    for (int i = 0; i < n; ++i) window->frame(1.0 / 60);
    return window->drawnFrames() - before;
  };
  EXPECT_EQ(frames(1), 1) << "the first frame is drawn";
  EXPECT_EQ(frames(60), 0) << "nothing changed";
  {
    App::Scope scope(app);
    app.scenes().FindByPath("Menu/Play/Caption")->GetComponent<Text>()->text = "GO";
  }
  EXPECT_EQ(frames(30), 1) << "a changed text, once";
  {
    App::Scope scope(app);
    welcome->SetActive(true);
  }
  EXPECT_EQ(frames(30), 1) << "an object shown";
  SceneObject* mark = nullptr;
  {
    App::Scope scope(app);
    mark = &app.scenes().FindByPath("Menu")->AddChild("Mark");
    mark->rect().size = {96, 96};
    mark->AddComponent<Image>(namedPicture("spinner"));
    mark->AddComponent<Spinner>();
  }
  const int ambient = frames(120);  // two seconds
  EXPECT_GE(ambient, 2 * AmbientMotion::kFramesPerSecond - 2);
  EXPECT_LE(ambient, 2 * AmbientMotion::kFramesPerSecond + 2);
  {
    App::Scope scope(app);
    mark->SetActive(false);
  }
  EXPECT_EQ(frames(60), 1) << "the mark gone: one frame without it, then rest";
  Animator* anim = nullptr;
  {
    App::Scope scope(app);
    anim = &welcome->AddComponent<Animator>();
    anim->addState("Roll", 10.0f);
    anim->Play("Roll");
  }
  EXPECT_EQ(frames(30), 30) << "a playing animator: every frame";
}

struct Later : Component {};

// The loop's idle sleep: how long a visible window may sleep before its next frame is needed, in each
// state it can idle in; and a callback posted from another thread wakes the sleeping loop.
TEST_F(WindowTest, AnIdleWindowSleepsUntilItsNextFrameIsNeeded) {
  WindowOptions o = options({});
  o.fixedStep = 0;
  o.drawAsVisible = true;
  std::string error;
  auto window = Window::open(app, o, &error);
  ASSERT_TRUE(window) << error;
  auto settle = [&] {
    for (int i = 0; i < 5; ++i) window->frame(1.0 / 60);
  };
  auto& root = *app.scenes().FindByPath("Menu");
  settle();
  EXPECT_EQ(window->idleSeconds(), std::numeric_limits<double>::infinity()) << "nothing due";

  struct Case {
    const char* what;
    std::function<std::function<void()>()> arrange;  // returns the undo
    double least, most;                              // the idle span expected
  };
  const Case cases[] = {
      {"a delayed call in 0.3 s",
       [&] {
         auto* c = &root.AddChild("Later").AddComponent<Later>();
         c->Invoke("later", 0.3f, [] {});
         return std::function<void()>([c] { c->CancelInvoke(); });
       },
       0.3 - 6 / 60.0 - 0.01, 0.3},
      {"ambient motion",
       [&] {
         SceneObject* mark = &root.AddChild("Mark");
         mark->rect().size = {96, 96};
         mark->AddComponent<Image>(namedPicture("spinner"));
         mark->AddComponent<Spinner>();
         return std::function<void()>([mark] { mark->SetActive(false); });
       },
       0, 1 / AmbientMotion::kFramesPerSecond + 1e-6},
      {"a playing animator",
       [&] {
         auto* anim = &welcome->AddComponent<Animator>();
         anim->addState("Roll", 10.0f);
         anim->Play("Roll");
         welcome->SetActive(true);
         return std::function<void()>([this] { welcome->SetActive(false); });
       },
       0, 0},
      {"a focused text field",
       [&] {
         auto* field = &root.AddChild("Field").AddComponent<InputField>();
         window->input().focus(field);
         return std::function<void()>([&] { window->input().focus(nullptr); });
       },
       0, 0},
  };
  for (const Case& c : cases) {
    std::function<void()> undo;
    {
      App::Scope scope(app);
      undo = c.arrange();
    }
    settle();
    const double idle = window->idleSeconds();
    EXPECT_GE(idle, c.least) << c.what;
    EXPECT_LE(idle, c.most) << c.what;
    {
      App::Scope scope(app);
      undo();
    }
    settle();
  }
  settle();
  EXPECT_EQ(window->idleSeconds(), std::numeric_limits<double>::infinity()) << "idle again";

  // Work between frames is followed at once.
  app.post([] {});
  EXPECT_EQ(window->idleSeconds(), 0);
  settle();
  // A post from another thread wakes a loop sleeping between frames (here the offscreen driver's wait, which
  // has no SDL event source), long before the sleep would end by itself.
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    app.post([] {});
  });
  const auto start = std::chrono::steady_clock::now();
  window->waitForEvents(20000);
  poster.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the post did not wake it";
}

TEST_F(WindowTest, StatusesTellHowTheRunEnded) {
  EXPECT_EQ(runWindow(app, options(script("expect Welcome\n"))), 1);
  EXPECT_TRUE(log.containsPrefix("script: line 1: expect Welcome: no shown text contains"));
}

TEST_F(WindowTest, ABadScriptIsNotRun) {
  EXPECT_EQ(runWindow(app, options(script("tap Play\nfly away\n"))), 2);
  EXPECT_TRUE(log.containsPrefix("Script not loaded: "));
  EXPECT_TRUE(log.containsPrefix("Script not loaded: " + (dir.path() / "run.script").string() + ": line 2: unknown command 'fly'"));
  EXPECT_EQ(runWindow(app, options(dir.path() / "missing.script")), 2);
}

TEST_F(WindowTest, TheTimeLimitEndsAScriptThatStillWaits) {
  WindowOptions o = options(script("wait 100\n"));
  o.maxSeconds = 1;
  EXPECT_EQ(runWindow(app, o), 4);
  EXPECT_NEAR(app.unscaledTime(), 1.0, 0.05);
  // A script that runs out ends a headless run with 0.
  EXPECT_EQ(runWindow(app, options(script("tap Play\n"))), 0);
  EXPECT_TRUE(welcome->activeSelf());
}

}  // namespace
}  // namespace td
