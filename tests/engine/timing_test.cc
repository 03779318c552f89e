// Timing semantics of the engine on the virtual clock: delayed calls, routines, tweens and the time scale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "test_support.h"

namespace td {
namespace {

using td::testing::kFrame;

// Arms timed work on an App, advances its clock with run() or tick(), and compares what the
// callbacks recorded. Callbacks write through a Recorder into vectors that the test owns, so the
// records outlive a destroyed component. The vector for names must be attached before the first
// note(), which doesn't check it; the one for times may stay null. The components derived from
// Recorder add coroutines whose notes mark how far they got.
struct Recorder : Component {
  std::vector<std::string>* calls = nullptr;
  std::vector<double>* times = nullptr;
  void note(const std::string& what) {
    calls->push_back(what);
    if (times) times->push_back(app().time());
  }
};

// Members are destroyed in reverse order: scope goes before the app it refers to, and the vectors
// go last, so the pointers held by recorders stay valid while the App shuts down.
class TimingTest : public ::testing::Test {
 protected:
  std::vector<std::string> calls;
  std::vector<double> times;
  App app{App::Options{}};
  App::Scope scope{app};
  Recorder& recorder() {
    auto& r = app.scenes().CreateRoot("recorder").AddComponent<Recorder>();
    r.calls = &calls;
    r.times = &times;
    return r;
  }
};

TEST_F(TimingTest, InvokeFiresOnceInTheFirstFrameAtOrPastItsDelay) {
  auto& r = recorder();
  r.Invoke("late", 1.0f, [&] { r.note("late"); });
  r.Invoke("early", 0.5f, [&] { r.note("early"); });
  r.Invoke("same", 0.5f, [&] { r.note("same"); });  // equal due time: arming order
  app.run(0.45);
  EXPECT_TRUE(calls.empty());
  // The clock is now at 1.05 s, past both due times. "late" was armed first but comes last, so due
  // time outranks arming order.
  app.run(0.6);
  ASSERT_EQ(calls, (std::vector<std::string>{"early", "same", "late"}));
  EXPECT_NEAR(times[0], 0.5, kFrame);
  // The small tolerance absorbs rounding in the summed frame times; firing a whole frame early
  // would still fail.
  EXPECT_GE(times[0], 0.5 - 1e-6);
  EXPECT_NEAR(times[2], 1.0, kFrame);
  app.run(2);
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TimingTest, CancelInvokeByNameLeavesOthersArmed) {
  auto& r = recorder();
  r.Invoke("StartGameWithBots", 5.0f, [&] { r.note("bots"); });
  r.Invoke("other", 5.0f, [&] { r.note("other"); });
  app.run(2);
  EXPECT_TRUE(r.IsInvoking("StartGameWithBots"));
  r.CancelInvoke("StartGameWithBots");
  EXPECT_FALSE(r.IsInvoking("StartGameWithBots"));
  // Re-arming after a cancel starts the delay afresh.
  r.Invoke("StartGameWithBots", 5.0f, [&] { r.note("bots"); });
  // The clock reaches 5.5 s: "other" was due at 5, while the re-armed call counts from 2 s and is
  // due at 7.
  app.run(3.5);
  EXPECT_EQ(calls, std::vector<std::string>{"other"});
  app.run(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"other", "bots"}));
  EXPECT_NEAR(times.back(), 7.0, kFrame);
}

TEST_F(TimingTest, ZeroDelayInvokeArmedByAnInvokeWaitsForTheNextFrame) {
  auto& r = recorder();
  int64_t firstFrame = 0, secondFrame = 0;
  r.Invoke("a", 0, [&] {
    firstFrame = app.clock().frameCount();
    // If a zero delay could fire within the same frame, a callback that keeps re-arming itself
    // would hold that frame forever.
    r.Invoke("b", 0, [&] { secondFrame = app.clock().frameCount(); });
  });
  app.run(5 * kFrame);
  EXPECT_EQ(firstFrame, 1);
  EXPECT_EQ(secondFrame, 2);
}

TEST_F(TimingTest, InvokesEndWithTheirComponent) {
  auto& r = recorder();
  r.Invoke("x", 0.1f, [&] { r.note("x"); });
  // The callback holds r by reference, so firing after this would reach into a destroyed
  // component.
  SceneObject::Destroy(&r.gameObject());
  app.run(1);
  EXPECT_TRUE(calls.empty());
}

struct Walker : Recorder {
  Routine walk(int steps) {
    for (int i = 0; i < steps; ++i) {
      note("step " + std::to_string(i));
      // 0.13 s is 7.8 frames of 1/60 s, so a wait ends on the frame after its due time. The last
      // step waits too, before settle() starts.
      co_await WaitForSeconds{0.13f};
    }
    // Awaiting the sub-routine holds this one back until settle() has ended, so "settled" precedes
    // "done".
    co_await settle();
    note("done");
  }
  Routine settle() {
    co_await NextFrame{};
    note("settled");
  }
};

TEST_F(TimingTest, RoutinesRunAtOnceThenResumeInOrder) {
  auto& w = app.scenes().CreateRoot("walker").AddComponent<Walker>();
  w.calls = &calls;
  w.times = &times;
  w.StartCoroutine(w.walk(3));
  ASSERT_EQ(calls, std::vector<std::string>{"step 0"});  // runs up to its first wait immediately
  app.run(1);
  ASSERT_EQ(calls, (std::vector<std::string>{"step 0", "step 1", "step 2", "settled", "done"}));
  EXPECT_NEAR(times[1], 0.13, kFrame);
  // Rounding up to a frame can add up over two waits, hence the wider tolerance.
  EXPECT_NEAR(times[2], 0.26, 2 * kFrame);
  EXPECT_GT(times[3], times[2]);  // the sub-routine's frame wait comes after the last step
  EXPECT_EQ(app.scheduler().routineCount(), 0u);
}

TEST_F(TimingTest, StoppedAndDeactivatedRoutinesDoNotResume) {
  auto& a = app.scenes().CreateRoot("a").AddComponent<Walker>();
  auto& b = app.scenes().CreateRoot("b").AddComponent<Walker>();
  std::vector<std::string> bCalls;
  a.calls = &calls;
  b.calls = &bCalls;
  a.StartCoroutine(a.walk(10));
  b.StartCoroutine(b.walk(10));
  // At 0.2 s both walks have noted steps 0 and 1 and are inside their second wait, so there is a
  // pending resume to suppress.
  app.run(0.2);
  a.StopAllCoroutines();
  b.gameObject().SetActive(false);
  const size_t aSeen = calls.size(), bSeen = bCalls.size();
  app.run(2);
  EXPECT_EQ(calls.size(), aSeen);
  EXPECT_EQ(bCalls.size(), bSeen);
  // An inactive object cannot start routines.
  EXPECT_EQ(b.StartCoroutine(b.walk(1)), 0);
}

struct Instant : Recorder {
  Routine run() {
    note("ran");
    // With no co_await in the body, this statement is what makes run() a coroutine.
    co_return;
  }
};

TEST_F(TimingTest, ARoutineThatEndsInItsFirstStepLeavesNothingBehind) {
  auto& r = app.scenes().CreateRoot("instant").AddComponent<Instant>();
  r.calls = &calls;
  // The body finishes inside this call, so the returned id must already count as not running.
  const RoutineId id = r.StartCoroutine(r.run());
  EXPECT_EQ(calls, std::vector<std::string>{"ran"});
  EXPECT_FALSE(app.scheduler().running(id));
  EXPECT_EQ(app.scheduler().routineCount(), 0u);
}

struct SelfStopper : Recorder {
  Routine run() {
    note("before");
    co_await NextFrame{};
    // The stop can't cut off the code that is executing: the body goes on to its next co_await,
    // and only the resume after it is dropped.
    StopAllCoroutines();  // stopping itself while its frame runs
    note("after stop, same step");
    co_await NextFrame{};
    note("never");
  }
};

TEST_F(TimingTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
  auto& s = app.scenes().CreateRoot("s").AddComponent<SelfStopper>();
  s.calls = &calls;
  s.StartCoroutine(s.run());
  app.run(0.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "after stop, same step"}));
  EXPECT_EQ(app.scheduler().routineCount(), 0u);
}

TEST_F(TimingTest, TweenUpdatesEveryFrameAndCompletesExactlyOnce) {
  auto& r = recorder();
  std::vector<float> xs;
  int completions = 0;
  int64_t completedFrame = 0;
  app.tweens().ValueTo(r, TweenArgs{.from = {0, 0, 0},
                                    .to = {10, 0, 0},
                                    .time = 0.5f,
                                    .easetype = EaseType::linear,
                                    .onupdate = [&](Vec3 v) { xs.push_back(v.x); },
                                    .oncomplete =
                                        [&] {
                                          ++completions;
                                          completedFrame = app.clock().frameCount();
                                        }});
  app.run(2);
  EXPECT_EQ(completions, 1);
  ASSERT_EQ(xs.size(), 30u);  // 0.5 s at 60 frames per second: one update per frame
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]);
  EXPECT_FLOAT_EQ(xs.back(), 10.0f);
  // The first update comes after one frame of progress, 10/30 or about 0.333, not at the starting
  // value.
  EXPECT_NEAR(xs.front(), 10.0f / 30, 1e-3);
  EXPECT_EQ(completedFrame, 30);  // armed before frame 1, 30 steps of 1/60 s
}

TEST_F(TimingTest, ChainedTweensTakeTheirTimesEachAndStopWithTheOwner) {
  auto& r = recorder();
  int finished = 0;
  // The lambda refers to next itself, so next must outlive the tweens. Completions 1, 2 and 3 each
  // arm another tween and the fourth arms none: four in all.
  std::function<void()> next = [&] {
    if (++finished < 4) app.tweens().ValueTo(r, TweenArgs{.time = 0.13f, .oncomplete = next});
  };
  app.tweens().ValueTo(r, TweenArgs{.time = 0.13f, .oncomplete = next});
  // Rounded up to whole frames, 0.13 s takes 8, so four tweens need 32 frames or 0.533 s. The six
  // extra frames bring the run to 0.62 s.
  app.run(0.13 * 4 + 6 * kFrame);
  EXPECT_EQ(finished, 4);
  app.tweens().ValueTo(r, TweenArgs{.time = 1, .oncomplete = [&] { ++finished; }});
  SceneObject::Destroy(&r.gameObject());
  app.run(2);
  EXPECT_EQ(finished, 4);
}

TEST_F(TimingTest, TimeScaleZeroPausesGameTimeButNotDeliveries) {
  auto& w = app.scenes().CreateRoot("walker").AddComponent<Walker>();
  w.calls = &calls;
  w.Invoke("timer", 1.0f, [&] { w.note("timer"); });
  w.StartCoroutine(w.walk(5));
  int tweenSteps = 0;
  app.tweens().ValueTo(w, TweenArgs{.time = 1, .onupdate = [&](Vec3) { ++tweenSteps; }});
  bool delivered = false;
  app.clock().setTimeScale(0);
  // This delay must pass although game time stands still, so deliveries can't be timed by the
  // scaled clock.
  app.post([&] { delivered = true; }, 0.5);
  const double pausedAt = app.time();
  const size_t seen = calls.size();
  const int stepsBefore = tweenSteps;
  app.run(10);
  EXPECT_TRUE(delivered);
  EXPECT_EQ(app.time(), pausedAt);
  EXPECT_EQ(calls.size(), seen);
  EXPECT_EQ(tweenSteps, stepsBefore);
  app.clock().setTimeScale(1);
  // The pause used up none of the timer's 1 s, so 1.1 s of running time is needed to pass it.
  app.run(1.1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "timer"), calls.end());
  EXPECT_GT(tweenSteps, stepsBefore);
}

TEST_F(TimingTest, PostedCallbacksRunBetweenFramesInDueThenPostingOrder) {
  std::vector<int> order;
  app.post([&] { order.push_back(3); }, 0.2);
  app.post([&] { order.push_back(1); }, 0.1);
  app.post([&] { order.push_back(2); }, 0.1);
  app.post([&] {
    order.push_back(0);
    app.post([&] { order.push_back(9); });  // posted during delivery: next frame
  });
  app.tick(kFrame);
  EXPECT_EQ(order, std::vector<int>{0});
  app.tick(kFrame);
  EXPECT_EQ(order, (std::vector<int>{0, 9}));
  // The two ticks took about 0.033 s, so this run passes 0.1 and 0.2. Callbacks 1 and 2 share a
  // due time and keep posting order; 3 was posted first but is due last.
  app.run(0.3);
  EXPECT_EQ(order, (std::vector<int>{0, 9, 1, 2, 3}));
}

}  // namespace
}  // namespace td
