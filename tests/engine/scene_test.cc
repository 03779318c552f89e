// The scene graph: lifecycle order, activation, destruction, lookup, ordering and scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "test_support.h"

namespace td {
namespace {

using td::testing::kFrame;

// Logs each lifecycle call as "<tag>.<Hook>".
struct Probe : Component {
  Probe(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void Awake() override { log_.push_back(tag_ + ".Awake"); }
  void OnEnable() override { log_.push_back(tag_ + ".OnEnable"); }
  void Start() override { log_.push_back(tag_ + ".Start"); }
  void Update() override { log_.push_back(tag_ + ".Update"); }
  void OnDisable() override { log_.push_back(tag_ + ".OnDisable"); }
  void OnDestroy() override { log_.push_back(tag_ + ".OnDestroy"); }
  // A reference, so several probes can write to one list and show their calls in relation to each
  // other. The list must outlive them all.
  std::vector<std::string>& log_;
  std::string tag_;
};

// Has no hooks, for tests that care about a component's identity or lifetime and not its calls.
struct Quiet : Component {};

class SceneTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // outlives the App, whose teardown still logs
  App app{App::Options{}};
  App::Scope scope{app};
};

TEST_F(SceneTest, LifecycleRunsInItsWrittenOrder) {
  auto& obj = app.scenes().CreateRoot("obj");
  obj.AddComponent<Probe>(log, "p");
  // Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first tick,
  // where it comes just before the first Update.
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  app.tick(kFrame);
  app.tick(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.Update"}));
  log.clear();
  obj.SetActive(false);
  app.tick(kFrame);
  obj.SetActive(true);
  SceneObject::Destroy(&obj);
  // The tick while inactive added nothing, and waking again repeats neither Awake nor Start.
  // Destroy has logged nothing yet, as it is just a request at this point.
  EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "p.OnEnable"}));
  app.tick(kFrame);  // still updated in the frame of the request; ends at its end
  EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "p.OnEnable", "p.Update", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(SceneTest, AnInactiveObjectWakesAtItsFirstActivation) {
  auto& parent = app.scenes().CreateRoot("parent");
  parent.SetActive(false);
  auto& child = parent.AddChild("child");
  child.AddComponent<Probe>(log, "c");
  app.tick(kFrame);
  EXPECT_TRUE(log.empty());
  // The child was never switched off itself; an inactive parent is enough to make it inactive, and
  // so its component hasn't even had Awake.
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_EQ(app.scenes().Find("child"), nullptr);                 // Find sees active objects only
  EXPECT_EQ(app.scenes().FindIncludingInactive("child"), &child);
  parent.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  app.tick(kFrame);
  // Looks at the last entry because Start was logged in the same tick, ahead of Update.
  EXPECT_EQ(log.back(), "c.Update");
  EXPECT_EQ(app.scenes().Find("child"), &child);
}

TEST_F(SceneTest, RefsEmptyWhenTheTargetEnds) {
  auto& obj = app.scenes().CreateRoot("obj");
  auto& comp = obj.AddComponent<Quiet>();
  Ref<SceneObject> objRef(&obj);
  Ref<Quiet> compRef(&comp);
  SceneObject::Destroy(&obj);
  EXPECT_TRUE(objRef);  // destruction happens at the end of the frame
  app.tick(kFrame);
  EXPECT_FALSE(objRef);
  // The component ends together with its object. From here on obj and comp refer to destroyed
  // things, so the checks go through the Refs and Find.
  EXPECT_FALSE(compRef);
  EXPECT_EQ(app.scenes().Find("obj"), nullptr);
}

TEST_F(SceneTest, ChildrenOrderAndPaths) {
  auto& canvas = app.scenes().CreateRoot("Canvas");
  auto& a = canvas.AddChild("A");
  auto& b = canvas.AddChild("B");
  auto& leaf = b.AddChild("Leaf");
  EXPECT_EQ(leaf.path(), "Canvas/B/Leaf");
  EXPECT_EQ(app.scenes().FindByPath("Canvas/B/Leaf"), &leaf);
  // Find on an object takes a path relative to it, so its own name is left out; FindByPath starts
  // with the root's name.
  EXPECT_EQ(canvas.Find("B/Leaf"), &leaf);
  EXPECT_EQ(app.scenes().FindByPath("Canvas/A/Leaf"), nullptr);
  a.SetAsLastSibling();  // bring to front: drawn last
  EXPECT_EQ(canvas.children().back().get(), &a);
  // Moving A behind B shifts B from index 1 to 0.
  EXPECT_EQ(b.siblingIndex(), 0);
  leaf.SetParent(&a);
  EXPECT_EQ(app.scenes().FindByPath("Canvas/A/Leaf"), &leaf);
  EXPECT_TRUE(b.children().empty());
  // Leaf now sits under A, which sits under canvas. Accepting this would close a loop with no
  // root, so canvas has to remain a root.
  canvas.SetParent(&leaf);  // a cycle is refused
  EXPECT_EQ(canvas.parent(), nullptr);
}

TEST_F(SceneTest, SceneLoadKeepsSurvivorsAndBuildsTheNextScene) {
  int builds = 0;
  // The builder runs within a later tick and writes to builds and log by reference, so both must
  // still exist then.
  app.scenes().registerLocalBuilder("Next", [&](App& a) {
    ++builds;
    a.scenes().CreateRoot("NextRoot").AddComponent<Probe>(log, "next");
  });
  auto& keep = app.scenes().CreateRoot("Keep");
  keep.AddComponent<Probe>(log, "keep");
  app.scenes().DontDestroyOnLoad(keep);
  app.scenes().CreateRoot("Old").AddComponent<Probe>(log, "old");
  app.tick(kFrame);
  log.clear();
  app.scenes().LoadScene("Next");
  EXPECT_EQ(builds, 0);  // carried out at the end of the frame
  app.tick(kFrame);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(app.scenes().activeScene(), "Next");
  EXPECT_EQ(app.scenes().Find("Old"), nullptr);
  EXPECT_NE(app.scenes().Find("Keep"), nullptr);
  EXPECT_NE(app.scenes().Find("NextRoot"), nullptr);
  // Both old roots get their update in the frame of the request. Then the old scene is torn down
  // completely before the next one is built. Keep logs nothing for the load itself, and the new
  // probe hasn't started, since Start belongs to the following tick.
  const std::vector<std::string> expected{"keep.Update", "old.Update", "old.OnDisable", "old.OnDestroy",
                                          "next.Awake", "next.OnEnable"};
  EXPECT_EQ(log, expected);
  app.scenes().LoadScene("Missing");
  // Attached after the request but still in time, because a missing scene is reported when the
  // load is carried out at the end of the frame.
  MemoryLogSink sink(app.log());
  app.tick(kFrame);
  EXPECT_TRUE(sink.containsPrefix("Scene 'Missing' couldn't be loaded"));
}

TEST_F(SceneTest, ComponentsAddedDuringUpdateStartNextFrame) {
  struct Spawner : Component {
    std::vector<std::string>* log;
    bool done = false;
    void Update() override {
      // Without this guard each frame would add another probe and the expected log would grow.
      if (done) return;
      done = true;
      gameObject().AddComponent<Probe>(*log, "spawned");
    }
  };
  auto& s = app.scenes().CreateRoot("s").AddComponent<Spawner>();
  // Set after AddComponent but before the first tick, which is when Update first uses the pointer.
  s.log = &log;
  app.tick(kFrame);  // the spawner starts and updates, adding the probe
  EXPECT_EQ(log, (std::vector<std::string>{"spawned.Awake", "spawned.OnEnable"}));
  app.tick(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"spawned.Awake", "spawned.OnEnable", "spawned.Start", "spawned.Update"}));
}

TEST_F(SceneTest, ButtonsAndTogglesReactOnlyWhenUsable) {
  auto& obj = app.scenes().CreateRoot("button");
  auto& button = obj.AddComponent<Button>();
  int clicks = 0;
  const int id = button.onClick.AddListener([&] { ++clicks; });
  // Click tells whether the button accepted it: both a button that isn't interactable and one on
  // an inactive object refuse.
  EXPECT_TRUE(button.Click());
  button.interactable = false;
  EXPECT_FALSE(button.Click());
  button.interactable = true;
  obj.SetActive(false);
  EXPECT_FALSE(button.Click());
  obj.SetActive(true);
  button.onClick.RemoveListener(id);
  button.Click();
  // Of the four clicks, the first is counted, two are refused, and the last finds no listener
  // left.
  EXPECT_EQ(clicks, 1);

  auto& toggle = obj.AddComponent<Toggle>();
  std::vector<bool> seen;
  toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  toggle.Click();
  toggle.setIsOn(false);  // unchanged: no notification
  toggle.SetIsOnWithoutNotify(true);
  toggle.Click();
  // The toggle starts on. The first click turns it off and reports false; setting false again is
  // silent; it is then switched on without a notification; the second click turns it off and
  // reports false again.
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(SceneTest, AnimatorCallsItsEndCallbackOnceWithTheState) {
  auto& anim = app.scenes().CreateRoot("dice").AddComponent<Animator>();
  anim.addState("RollDiceAnimation", 0.5f);
  std::vector<std::string> ended;
  anim.onStateEnd = [&](const std::string& s) { ended.push_back(s); };
  app.tick(kFrame);
  anim.Play("RollDiceAnimation");
  app.run(0.4);
  EXPECT_TRUE(ended.empty());
  // Runs to 1.4 seconds after Play, well past the 0.5 of the state, so a repeating animation would
  // have reported more than one end.
  app.run(1);
  EXPECT_EQ(ended, std::vector<std::string>{"RollDiceAnimation"});
  MemoryLogSink sink(app.log());
  anim.Play("Unknown");
  EXPECT_TRUE(sink.containsPrefix("Animator on 'dice' has no state 'Unknown'"));
}

TEST_F(SceneTest, InputFieldsLimitCharactersNotBytes) {
  auto& field = app.scenes().CreateRoot("field").AddComponent<InputField>();
  std::vector<std::string> changes;
  field.onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  field.characterLimit = 3;
  // The three characters take 1, 2 and 3 bytes, so the limit of 3 keeps 6 bytes; a limit in bytes
  // would have dropped the euro sign. A hex escape runs on through following hex digits, so the
  // text after \xAC must not begin with one; x is fine.
  field.setText("a\xC3\xA9\xE2\x82\xACxyz");  // a, e-acute, euro sign, then three more
  EXPECT_EQ(field.text(), "a\xC3\xA9\xE2\x82\xAC");
  field.setText("a\xC3\xA9\xE2\x82\xAC");  // unchanged: no notification
  EXPECT_EQ(changes.size(), 1u);
}

// Component classes for the lookups: a base that others derive from, an interface that is no component
// (its part sits away from the Component part), and a class with both.
struct Shape : Component {
  virtual int sides() const { return 0; }
};
struct Square : Shape {
  int sides() const override { return 4; }
};
struct Named {
  // A virtual destructor gives Named runtime type information of its own, although it doesn't
  // derive from Component.
  virtual ~Named() = default;
  std::string name = "named";
};
struct Label : Component, Named {};
struct NamedSquare : Square, Named {
  // name belongs to the base Named, so it can't stand in this constructor's initializer list and
  // is assigned in the body.
  NamedSquare() { name = "named square"; }
};

TEST_F(SceneTest, LookupsFindExactAndBaseClassesAndInterfaces) {
  SceneObject& a = app.scenes().CreateRoot("A");
  SceneObject& b = app.scenes().CreateRoot("B");
  Quiet& quiet = a.AddComponent<Quiet>();
  NamedSquare& ns = a.AddComponent<NamedSquare>();
  Label& label = b.AddComponent<Label>();
  Square& square = b.AddComponent<Square>();
  // Each object is asked twice, so that the second answers come from what the first ones found.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a.GetComponent<Quiet>(), &quiet);
    EXPECT_EQ(a.GetComponent<NamedSquare>(), &ns);
    EXPECT_EQ(a.GetComponent<Square>(), static_cast<Square*>(&ns));
    // Shape is two steps up from NamedSquare. The casts in these lines turn the expected address
    // into that of the base part, which may differ from the object's own.
    EXPECT_EQ(a.GetComponent<Shape>(), static_cast<Shape*>(&ns));
    ASSERT_EQ(a.GetComponent<Named>(), static_cast<Named*>(&ns));
    // Reading the name through the found pointer shows that it really points at the Named part.
    EXPECT_EQ(a.GetComponent<Named>()->name, "named square");
    EXPECT_EQ(a.GetComponent<Label>(), nullptr);
    // Each component matches this type, so the order of adding decides.
    EXPECT_EQ(a.GetComponent<Component>(), &quiet);  // the first one added

    EXPECT_EQ(b.GetComponent<Quiet>(), nullptr);
    ASSERT_EQ(b.GetComponent<Named>(), static_cast<Named*>(&label));
    EXPECT_EQ(b.GetComponent<Named>()->name, "named");
    // Label was added first but is no Shape, so the lookup has to pass over it and reach the
    // Square.
    EXPECT_EQ(b.GetComponent<Shape>(), static_cast<Shape*>(&square));
    EXPECT_EQ(b.GetComponent<Shape>()->sides(), 4);
    EXPECT_EQ(b.GetComponent<NamedSquare>(), nullptr);
    // Asking a component searches the object it sits on, so the Square finds its neighbour.
    EXPECT_EQ(square.GetComponent<Label>(), &label);

    const std::vector<Named*> named = app.scenes().CreateRoot("C").GetComponentsInChildren<Named>();
    EXPECT_TRUE(named.empty());
  }
  SceneObject& parent = app.scenes().CreateRoot("P");
  parent.AddComponent<Label>();
  parent.AddChild("child").AddComponent<NamedSquare>();
  const std::vector<Shape*> shapes = parent.GetComponentsInChildren<Shape>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->sides(), 4);
  const std::vector<Named*> names = parent.GetComponentsInChildren<Named>();
  // The search includes the object it starts from, and that one comes first: the Label on the
  // parent, then the NamedSquare on the child. The Label is no Shape, hence the single result
  // above.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0]->name, "named");
  EXPECT_EQ(names[1]->name, "named square");
}

struct Counter {
  // A start value other than 1 or 0 tells a fresh instance from one that was changed or zeroed.
  int value = 7;
};

TEST(AppTest, SingletonsArePerApp) {
  App a{App::Options{}}, b{App::Options{}};
  a.instance<Counter>().value = 1;
  EXPECT_EQ(a.instance<Counter>().value, 1);
  // b makes its own Counter on first use, so it still has 7 after the change in a.
  EXPECT_EQ(b.instance<Counter>().value, 7);
  EXPECT_EQ(&a.instance<Counter>(), &a.instance<Counter>());
  {
    App::Scope s(b);
    EXPECT_EQ(&App::current(), &b);
    {
      App::Scope inner(a);
      EXPECT_EQ(&App::current(), &a);
    }
    // Scopes nest: ending the inner one brings back the App that was current before it, not an
    // empty state.
    EXPECT_EQ(&App::current(), &b);
  }
}

}  // namespace
}  // namespace td
