// What the next frame is needed for (App::frameDemand) and a clock that skips the frames in which nothing is
// due (App::nextFrameStep): every due moment still gets its frame, in the same order, and nothing fires early.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "test_support.h"

namespace td {
namespace {

using td::testing::kFrame;

constexpr double kNever = std::numeric_limits<double>::infinity();

struct Plain : Component {};

// Updates with a policy the test sets.
struct Policy : Component {
  double at = kEveryFrame;
  int updates = 0;
  double nextUpdateAt() const override { return at; }
  void Update() override { ++updates; }
};

struct Polling : Component {
  void Update() override {}
};

// Settles an App: frames until the one after the last work.
void settle(App& app) {
  for (int i = 0; i < 10 && app.frameDemand().everyFrame; ++i) app.tick(kFrame);
}

struct Case {
  const char* what;
  std::function<void(App&, Component&)> arm;
  bool everyFrame;
  bool animating;
  double dueIn;  // unscaled seconds from now; kNever: nothing due
};

TEST(FrameDemand, EachKindOfWorkTellsWhenTheNextFrameIsNeeded) {
  const std::vector<Case> cases = {
      {"nothing", [](App&, Component&) {}, false, false, kNever},
      {"an invoke", [](App&, Component& c) { c.Invoke("x", 2.0f, [] {}); }, false, false, 2.0},
      {"a routine waiting seconds",
       [](App&, Component& c) {
         c.StartCoroutine([]() -> Routine { co_await WaitForSeconds{0.5f}; }());
       },
       false, false, 0.5},
      {"a routine waiting a frame",
       [](App&, Component& c) {
         c.StartCoroutine([]() -> Routine {
           while (true) co_await NextFrame{};
         }());
       },
       true, false, kNever},
      {"a routine waiting a condition",
       [](App&, Component& c) {
         c.StartCoroutine([]() -> Routine { co_await WaitUntil{[] { return false; }}; }());
       },
       true, false, kNever},
      {"a tween", [](App& app, Component& c) { app.tweens().ValueTo(c, TweenArgs{.time = 1.5f}); }, false, true, 1.5},
      {"a posted delivery", [](App& app, Component&) { app.post([] {}, 0.75); }, false, false, 0.75},
      {"a component polling every frame",
       [](App& app, Component&) { app.scenes().CreateRoot("poll").AddComponent<Polling>(); }, true, false, kNever},
      {"a component with a timed step",
       [](App& app, Component&) { app.scenes().CreateRoot("timed").AddComponent<Policy>().at = app.time() + 3; },
       false, true, 3.0},
      {"a component that only follows other work",
       [](App& app, Component&) { app.scenes().CreateRoot("mirror").AddComponent<Policy>().at = Component::kWhenWoken; },
       false, false, kNever},
      {"an animator playing",
       [](App& app, Component&) {
         auto& a = app.scenes().CreateRoot("anim").AddComponent<Animator>();
         a.addState("Roll", 0.4f);
         a.Play("Roll");
       },
       false, true, 0.4},
  };
  for (const Case& c : cases) {
    App app(App::Options{});
    App::Scope scope(app);
    Plain& owner = app.scenes().CreateRoot("owner").AddComponent<Plain>();
    settle(app);
    ASSERT_FALSE(app.frameDemand().everyFrame) << c.what;
    c.arm(app, owner);
    // Arming is work, and components start in the next frame: that frame is needed at once, then it settles.
    settle(app);
    const double now = app.unscaledTime();
    const App::FrameDemand d = app.frameDemand();
    EXPECT_EQ(d.everyFrame, c.everyFrame) << c.what;
    EXPECT_EQ(d.animating, c.animating) << c.what;
    if (c.dueIn == kNever) {
      EXPECT_EQ(d.nextDue, kNever) << c.what;
    } else {
      // Settling took a frame or two of the delay.
      EXPECT_LE(d.nextDue, now + c.dueIn) << c.what;
      EXPECT_GT(d.nextDue, now + c.dueIn - 3 * kFrame) << c.what;
    }
  }
}

TEST(FrameDemand, WorkMakesTheNextFrameNeededAtOnceAndTimeScaleStretchesGameTime) {
  App app(App::Options{});
  App::Scope scope(app);
  Plain& c = app.scenes().CreateRoot("c").AddComponent<Plain>();
  settle(app);
  int fired = 0;
  const double armedAt = app.time();
  c.Invoke("x", 1.0f, [&] { ++fired; });
  EXPECT_TRUE(app.frameDemand().everyFrame);  // work between frames (a tap, a test) is followed at once
  app.tick(kFrame);
  settle(app);
  EXPECT_FALSE(app.frameDemand().everyFrame);
  // Half speed: a game second is two unscaled seconds away.
  app.clock().setTimeScale(0.5f);
  const double due = app.frameDemand().nextDue - app.unscaledTime();
  EXPECT_NEAR(due, 2 * (armedAt + 1.0 - app.time()), 1e-6);
  // Paused: game-time work is never due; a delivery still is.
  app.clock().setTimeScale(0);
  EXPECT_EQ(app.frameDemand().nextDue, kNever);
  app.post([] {}, 0.25);
  EXPECT_NEAR(app.frameDemand().nextDue - app.unscaledTime(), 0.25, 1e-9);
  app.clock().setTimeScale(1);
  // The frame that fires the invoke did work: the next one is needed at once.
  app.tick(app.nextFrameStep(kFrame, 10));
  while (fired == 0) app.tick(app.nextFrameStep(kFrame, 10));
  EXPECT_TRUE(app.frameDemand().everyFrame);
  EXPECT_DOUBLE_EQ(app.nextFrameStep(kFrame, 10), kFrame);
}

// A little of everything a match does: chained delays, routines, a tween with a completion, a timed
// component, an animator and a mirror that reacts to the others' work, all logging what they do.
struct Script : Component {
  std::vector<std::string>* log = nullptr;
  int steps = 0;
  void note(const std::string& what) { log->push_back(what); }
  void Start() override {
    Invoke("first", 0.3f, [this] {
      note("first");
      Invoke("second", 1.25f, [this] { note("second"); });
    });
    StartCoroutine(walk());
    app().tweens().ValueTo(*this, TweenArgs{.from = {0, 0, 0}, .to = {1, 0, 0}, .time = 0.7f,
                                            .oncomplete = [this] { note("tween done"); }});
  }
  Routine walk() {
    for (int i = 0; i < 4; ++i) {
      co_await WaitForSeconds{0.13f};
      note("step " + std::to_string(++steps));
    }
    co_await WaitForSeconds{2.0f};
    note("walk done");
  }
};

struct Mirror : Component {
  const int* source = nullptr;
  std::vector<std::string>* log = nullptr;
  int seen = 0;
  double nextUpdateAt() const override { return kWhenWoken; }
  void Update() override {
    if (*source != seen) log->push_back("saw step " + std::to_string(seen = *source));
  }
};

struct Played {
  std::vector<std::string> log;
  int64_t frames = 0;
};

Played play(bool skipIdle) {
  Played r;
  App app(App::Options{});
  App::Scope scope(app);
  SceneObject& root = app.scenes().CreateRoot("script");
  Script& s = root.AddComponent<Script>();
  s.log = &r.log;
  Mirror& m = root.AddComponent<Mirror>();
  m.source = &s.steps;
  m.log = &r.log;
  Animator& a = root.AddComponent<Animator>();
  a.addState("Roll", 0.9f);
  a.onStateEnd = [&r](const std::string& state) { r.log.push_back("end of " + state); };
  a.Play("Roll");
  while (app.time() < 5) {
    app.tick(skipIdle ? app.nextFrameStep(kFrame, 1.0) : kFrame);
    ++r.frames;
  }
  return r;
}

TEST(FrameDemand, SkippingIdleFramesKeepsEveryStepAndItsOrder) {
  const Played every = play(false);
  const Played skipping = play(true);
  EXPECT_EQ(skipping.log, every.log);
  EXPECT_EQ(every.log.size(), 13u);  // 4 steps, 4 sightings, two invokes, tween, animator, walk
  EXPECT_NEAR(every.frames, 300, 1);
  EXPECT_LT(skipping.frames, 40) << "frames run when only due moments get one";
}

TEST(FrameDemand, ASkippedFrameLandsOnTheDueMomentNotBefore) {
  App app(App::Options{});
  App::Scope scope(app);
  Plain& c = app.scenes().CreateRoot("c").AddComponent<Plain>();
  std::vector<double> at;
  for (float delay : {0.5f, 1.37f, 4.0f}) c.Invoke("x", delay, [&] { at.push_back(app.time()); });
  while (app.time() < 5) app.tick(app.nextFrameStep(kFrame, 10));
  ASSERT_EQ(at.size(), 3u);
  // On the due moment itself, neither a frame late nor early.
  EXPECT_NEAR(at[0], 0.5, 1e-6);
  EXPECT_NEAR(at[1], 1.37, 1e-6);
  EXPECT_NEAR(at[2], 4.0, 1e-6);
}

// Services and singletons by type: lookups by a number per type, replacement in place, one registry per App.
TEST(AppRegistry, ProvideGetAndReplaceByType) {
  struct A {
    int v = 1;
  };
  struct B {
    int v = 2;
  };
  App one(App::Options{});
  App two(App::Options{});
  EXPECT_EQ(one.get<A>(), nullptr);
  one.provide(std::make_shared<A>());
  EXPECT_EQ(one.get<A>()->v, 1);
  EXPECT_EQ(one.get<B>(), nullptr);
  EXPECT_EQ(two.get<A>(), nullptr);
  auto replacement = std::make_shared<A>();
  replacement->v = 7;
  one.provide(replacement);
  EXPECT_EQ(one.get<A>(), replacement.get());
  EXPECT_EQ(two.instance<B>().v, 2);
  EXPECT_EQ(&two.instance<B>(), two.get<B>());
  EXPECT_EQ(one.get<B>(), nullptr);
}

}  // namespace
}  // namespace td
