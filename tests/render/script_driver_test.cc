// The script driver acts on a tiny scene on a virtual clock: commands parse (or fail with their line),
// taps and typing go through hit-testing and the input router, waits count game time, one command starts
// per frame, and a failed check ends the run with status 1 and a clear line in the log.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/script/autoplay_hook.h"
#include "platform/script/script_driver.h"
#include "test_support.h"

namespace td {
namespace {

using td::testing::kFrame;

TEST(ScriptParse, CommandsAndTheirArguments) {
  std::string error;
  auto script = parseScript(
      "# a comment\n"
      "tap Menu/Play\n"
      "  type \"Email Field\" me@example.com and more\n"
      "waitfor Board 2.5\n"
      "waittext \"Score 10\"\n"
      "waittext You won 3\n"
      "wait 0.25\n"
      "key back\n"
      "tapat -12 40.5\n"
      "autoplay on\n"
      "screenshot shots/a.png\n"
      "quit 7\r\n",
      &error);
  ASSERT_TRUE(script) << error;
  const auto& c = script->commands;
  ASSERT_EQ(c.size(), 11u);
  EXPECT_EQ(c[0].op, ScriptOp::Tap);
  EXPECT_EQ(c[0].target, "Menu/Play");
  EXPECT_EQ(c[0].line, 2);
  EXPECT_EQ(c[1].target, "Email Field");
  // Just the first argument, quoted here because of its space, names the object; what follows is
  // one text with its spaces kept.
  EXPECT_EQ(c[1].text, "me@example.com and more");
  // The source keeps the quotes but loses the two leading spaces. Failure messages and log lines
  // repeat this form of the command.
  EXPECT_EQ(c[1].source, "type \"Email Field\" me@example.com and more");
  EXPECT_EQ(c[2].seconds, 2.5);
  EXPECT_EQ(c[3].text, "Score 10");  // quoted: the number is part of the text
  EXPECT_EQ(c[3].seconds, kDefaultScriptTimeout);
  // Without quotes a trailing number is the timeout: "You won 3" waits 3 seconds for "You won".
  // Compare c[3], where the quotes keep the 10 in the text and the default timeout applies.
  EXPECT_EQ(c[4].text, "You won");
  EXPECT_EQ(c[4].seconds, 3);
  EXPECT_EQ(c[6].key, Key::Escape);
  EXPECT_EQ(c[7].x, -12);
  EXPECT_EQ(c[7].y, 40.5f);
  EXPECT_TRUE(c[8].on);
  EXPECT_EQ(c[9].text, "shots/a.png");
  // The last line ends in \r\n, so a carriage return must not spoil the number before it.
  EXPECT_EQ(c[10].status, 7);
}

TEST(ScriptParse, BadLinesNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"tap", "line 1: tap needs one object name or path"},
      {"wait\n", "line 1: wait needs a number of seconds"},
      {"\nwait soon", "line 2: wait needs a number of seconds"},
      {"wait -1", "line 1: wait needs a number of seconds"},
      {"waitfor A B", "line 1: waitfor: the timeout must be a number"},
      {"type Name", "line 1: type needs an object and a text"},
      {"key home", "line 1: key needs one of escape, back, return, backspace, tab"},
      {"autoplay maybe", "line 1: autoplay needs on or off"},
      {"quit 1.5", "line 1: quit takes an optional status 0..255"},
      {"quit 300", "line 1: quit takes an optional status 0..255"},
      {"tap \"Play", "line 1: unclosed quote"},
      {"dance now", "line 1: unknown command 'dance'"},
      {"tapat 1e39 10", "line 1: tapat: the numbers must fit a float"},
      {"tapat 10 -3.5e38", "line 1: tapat: the numbers must fit a float"},
      {"tapat 1e400 10", "line 1: tapat needs two numbers"},
  };
  for (auto [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(parseScript(text, &error)) << text;
    EXPECT_EQ(error, message);
  }
}

// Play opens the welcome panel one second after a tap; Name greets on end of editing; Escape is logged.
class ScriptDriverTest : public ::testing::Test {
 public:
  // Polls the key in Update, so the log line appears only if the script's key press is visible to
  // components during a tick. The waitlog command in the play-through relies on it.
  struct BackKey : Component {
    void Update() override {
      if (app().input().GetKeyDown(Key::Escape)) app().log().info("Back pressed");
    }
  };
  // Adds nothing to Component; it gives the Play listener an object on which to Invoke its delayed
  // call.
  struct Delay : Component {};

  App app{App::Options{}};
  // Members are built in this order and destroyed in reverse: app comes first because the scope,
  // log, input router and menu are made from it, and it must outlive them.
  App::Scope scope{app};
  MemoryLogSink log{app.log()};
  InputRouter input{app};
  SceneObject& menu = app.scenes().CreateRoot("Menu");
  SceneObject* play = nullptr;
  SceneObject* welcome = nullptr;
  SceneObject* cover = nullptr;
  SceneObject* greeting = nullptr;
  int plays = 0;

  void SetUp() override {
    menu.rect().size = {720, 1280};
    menu.AddComponent<BackKey>();
    Delay& delay = menu.AddComponent<Delay>();
    play = &menu.AddChild("Play");
    play->rect().size = {200, 80};
    play->AddComponent<Image>();
    // This caption is the shown text that makes "expectnot Play" fail.
    play->AddChild("Caption").AddComponent<Text>("Play");
    play->GetComponent<Image>();
    // The lambdas capture this rather than the welcome pointer, which is still null here and is
    // assigned further down. It is read when the timer fires, one second after the tap.
    play->AddComponent<Button>().onClick.AddListener([this, &delay] {
      ++plays;
      delay.Invoke("open", 1.0f, [this] { welcome->SetActive(true); });
    });
    welcome = &menu.AddChild("Welcome");
    welcome->AddComponent<Text>("Welcome, Guest");
    // Hidden at first, so waitfor has something to wait for: without a tap, "waitfor Welcome 0.5"
    // must time out.
    welcome->SetActive(false);
    SceneObject& name = menu.AddChild("Name");
    name.rect().anchoredPosition = {0, -200};
    name.rect().size = {300, 60};
    InputField& field = name.AddComponent<InputField>();
    greeting = &menu.AddChild("Greeting");
    greeting->AddComponent<Text>("");
    // The greeting changes on end of editing, not on each character, so waiting for "Hi Bob" also
    // proves that the type command finished the edit.
    field.onEndEdit.AddListener([this](const std::string& t) { greeting->GetComponent<Text>()->text = "Hi " + t; });
    SceneObject& secret = menu.AddChild("Secret");
    secret.rect().anchoredPosition = {0, -400};
    secret.rect().size = {300, 60};
    secret.AddComponent<InputField>().contentType = ContentType::Password;
    // Shares Play's default position, is larger (400 x 400 against 200 x 80) and is added later,
    // so once active it takes the tap meant for Play.
    cover = &menu.AddChild("Cover");
    cover->rect().size = {400, 400};
    cover->AddComponent<Image>();
    cover->SetActive(false);
  }

  // Steps and ticks until the driver is done; returns the frames run.
  int run(ScriptDriver& driver, int maxFrames = 10000) {
    int frames = 0;
    // The frame limit keeps a driver that never finishes from hanging the test; the caller's own
    // checks then have to notice.
    while (!driver.finished() && frames < maxFrames) {
      // The step comes before the tick, so input from a command is there for components to see in
      // the same frame.
      driver.step();
      app.tick(kFrame);
      ++frames;
    }
    return frames;
  }
  Script parse(const char* text) {
    std::string error;
    auto s = parseScript(text, &error);
    EXPECT_TRUE(s) << error;
    // ASSERT macros need a void function, so a parse error is recorded as a non-fatal failure and
    // an empty script goes back.
    return s ? *s : Script{};
  }
};

TEST_F(ScriptDriverTest, AScriptPlaysThroughLikeAPerson) {
  ScriptDriver driver(app, input,
                      parse("tap Play\n"
                            "waitfor Welcome 3\n"
                            "expect Welcome, Guest\n"
                            "expectnot Goodbye\n"
                            "type Name Bob\n"
                            "waittext \"Hi Bob\" 1\n"
                            "type Secret hunter2\n"
                            "key escape\n"
                            "waitlog Back pressed 1\n"
                            "quit 5\n"));
  run(driver);
  EXPECT_FALSE(driver.failed()) << driver.failure();
  EXPECT_TRUE(driver.quitRequested());
  EXPECT_EQ(driver.exitStatus(), 5);
  EXPECT_TRUE(app.quitRequested());
  EXPECT_EQ(plays, 1);
  // The field holds the real password while the log gives just its length, 7. The loop below
  // searches the whole log, not merely the driver's lines, for the typed text.
  EXPECT_EQ(menu.Find("Secret")->GetComponent<InputField>()->text(), "hunter2");
  EXPECT_TRUE(log.contains("script: line 1: tap Play"));
  EXPECT_TRUE(log.contains("script: line 7: type Secret (7 characters)"));
  for (const auto& line : log.texts()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST_F(ScriptDriverTest, WaitsCountGameTimeAndOneCommandStartsPerFrame) {
  // wait 2 at 60 frames a second: 120 frames of waiting, then quit in its own frame.
  ScriptDriver waiting(app, input, parse("wait 2\nquit"));
  // Three drivers share this app and its clock runs on between them, so times are compared as
  // differences.
  const double start = app.unscaledTime();
  const int frames = run(waiting);
  EXPECT_NEAR(app.unscaledTime() - start, 2.0, 2.5 * kFrame);
  EXPECT_GE(frames, 120);
  EXPECT_LE(frames, 123);

  // The panel opens in the first frame at or past one second after the tap; waitfor sees it then.
  ScriptDriver opening(app, input, parse("tap Play\nwaitfor Welcome 3"));
  // The first script's quit has already been asked of this app, but run() watches only
  // driver.finished(), so a new driver can go on using it. No tick has run yet when plays is
  // checked: the tap reaches the listener inside step().
  opening.step();
  const double tapped = app.unscaledTime();
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(opening.position(), 1u);  // the next command waits for the next frame
  run(opening);
  EXPECT_FALSE(opening.failed()) << opening.failure();
  EXPECT_NEAR(app.unscaledTime() - tapped, 1.0, 2.5 * kFrame);

  // The count continues from the earlier tap: one step brings it to 2, the next to 3. Had step()
  // started both commands, the first check would see 3.
  ScriptDriver twice(app, input, parse("tap Play\ntap Play"));
  twice.step();
  EXPECT_EQ(plays, 2);
  twice.step();
  EXPECT_EQ(plays, 3);
}

TEST_F(ScriptDriverTest, FailuresEndTheRunWithTheirReason) {
  struct Case {
    const char* script;
    // Optional change to the scene, run after SetUp because it touches objects built there. A
    // nullptr makes an empty function, which the loop skips.
    std::function<void(ScriptDriverTest&)> setup;
    const char* reason;
  };
  const Case cases[] = {
      {"expect Nothing\ntap Play", nullptr, "line 1: expect Nothing: no shown text contains \"Nothing\""},
      {"expectnot Play", nullptr, "line 1: expectnot Play: a shown text contains \"Play\""},
      {"waitfor Welcome 0.5", nullptr, "line 1: waitfor Welcome 0.5: 'Welcome' did not appear within 0.5 s"},
      {"waitgone Play 0.2", nullptr, "line 1: waitgone Play 0.2: 'Play' is still shown within 0.2 s"},
      {"waitlog Never 0.1", nullptr, "line 1: waitlog Never 0.1: no log line contains \"Never\" within 0.1 s"},
      {"tap Ghost", nullptr, "line 1: tap Ghost: no active object 'Ghost'"},
      {"tap Play", [](ScriptDriverTest& t) { t.cover->SetActive(true); }, "line 1: tap Play: covered by 'Menu/Cover'"},
      {"tap Play", [](ScriptDriverTest& t) { t.play->GetComponent<Button>()->interactable = false; },
       "line 1: tap Play: 'Play' is not interactable"},
      {"type Play hello", nullptr, "line 1: type Play hello: 'Play' has no input field"},
      {"autoplay on", nullptr, "line 1: autoplay on: the game provides no automatic player"},
      {"screenshot shot.png", nullptr, "could not write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A failure leaves its app asked to quit and its log filled, so every case gets a fixture of
    // its own. TestBody is pure virtual in gtest and needs a body before the type can be created
    // by hand.
    struct Fresh : ScriptDriverTest {
      void TestBody() override {}
    } t;
    t.SetUp();
    if (c.setup) c.setup(t);
    ScriptDriver driver(t.app, t.input, t.parse(c.script));
    // 600 frames are about ten seconds of game time, well beyond the longest timeout written in
    // the table, 0.5 s.
    t.run(driver, 600);
    EXPECT_TRUE(driver.failed());
    EXPECT_EQ(driver.exitStatus(), 1);
    EXPECT_TRUE(t.app.quitRequested());
    // Searched as a part of the message, because the screenshot case gives just a fragment of its
    // reason.
    EXPECT_NE(driver.failure().find(c.reason), std::string::npos) << driver.failure();
    EXPECT_TRUE(t.log.containsPrefix(std::string("script: ") + driver.failure()));
    // Besides the tap after a failed expect, this covers the taps on a covered and on a disabled
    // button: neither may reach the listener.
    EXPECT_EQ(t.plays, 0);  // nothing after the failure ran
  }
}

TEST_F(ScriptDriverTest, AutoplayAndScreenshotsReachTheGameAndThePlatform) {
  // Records the path instead of writing a picture, and reports success so that the script goes on.
  struct Shots : HeadlessPlatform {
    bool captureScreenshot(const std::string& path) override {
      screenshots.push_back(path);
      return true;
    }
  };
  auto shots = std::make_unique<Shots>();
  // Taken before the move hands ownership to the app; afterwards shots is empty and this pointer
  // is the way to the recorded paths.
  Shots* platform = shots.get();
  app.setPlatform(std::move(shots));
  std::vector<bool> switched;
  // The driver finds the automatic player through this provided hook; without it, "autoplay on"
  // fails as in the table of failures.
  app.provide(std::make_shared<AutoplayHook>(AutoplayHook{[&](bool on) { switched.push_back(on); }}));
  const auto dir = std::filesystem::temp_directory_path() / "tumbledash-script-shots";
  ScriptDriver driver(app, input, parse("autoplay on\nscreenshot menu.png\nscreenshot /tmp/abs.png\nautoplay off"),
                      ScriptDriver::Options{dir});
  run(driver);
  EXPECT_FALSE(driver.failed()) << driver.failure();
  EXPECT_FALSE(driver.quitRequested());
  EXPECT_EQ(driver.exitStatus(), 0);
  EXPECT_FALSE(app.quitRequested());  // a script that runs out leaves the game running
  EXPECT_EQ(switched, (std::vector<bool>{true, false}));
  // A relative name lands in the directory from the options, while an absolute path is passed on
  // unchanged.
  EXPECT_EQ(platform->screenshots, (std::vector<std::string>{(dir / "menu.png").string(), "/tmp/abs.png"}));
  // Works whether or not the directory was made: remove_all returns 0 for a missing path.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td
