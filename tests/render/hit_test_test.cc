// Hit-testing and the input router: the topmost reachable widget gets the tap; inactive objects, disabled
// and non-interactable widgets are passed through; pictures that catch taps stop them; surviving roots lie
// above the scene; typing goes into the focused field as a person types.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/render/hit_test.h"
#include "platform/render/input_router.h"

namespace td {
namespace {

// Bottom and Top are overlapping buttons at the canvas centre; Top is drawn later (above).
class HitTest : public ::testing::Test {
 public:
  App app{App::Options{}};
  App::Scope scope{app};
  SceneObject& root = app.scenes().CreateRoot("Root");
  SceneObject& bottom = button("Bottom", {0, 0}, {300, 300});
  SceneObject& top = button("Top", {50, 0}, {200, 200});

  SceneObject& button(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject& o = (parent ? *parent : root).AddChild(name);
    o.rect().anchoredPosition = pos;
    o.rect().size = size;
    o.AddComponent<Image>();
    o.AddComponent<Button>();
    return o;
  }
  std::string hitName(Vec2 p) {
    const HitResult r = hitTest(app.scenes(), p);
    if (!r.object) return "-";
    return (r.blocked ? "blocked:" : "") + r.object->name();
  }
};

TEST_F(HitTest, TheTopmostReachableWidgetGetsTheTap) {
  struct Case {
    const char* what;
    std::function<void(HitTest&)> setup;
    Vec2 point;
    const char* expected;
  };
  const Case cases[] = {
      {"overlap: the later sibling is on top", [](HitTest&) {}, {40, 0}, "Top"},
      {"outside Top, inside Bottom", [](HitTest&) {}, {-120, 0}, "Bottom"},
      {"outside both", [](HitTest&) {}, {400, 400}, "-"},
      {"Top moved to the back", [](HitTest& t) { t.top.SetAsFirstSibling(); }, {40, 0}, "Bottom"},
      {"inactive Top", [](HitTest& t) { t.top.SetActive(false); }, {40, 0}, "Bottom"},
      {"non-interactable Top passes the tap on", [](HitTest& t) { t.top.GetComponent<Button>()->interactable = false; }, {40, 0}, "Bottom"},
      // Without its button Top is a plain picture, which catches the tap.
      {"disabled button component", [](HitTest& t) { t.top.GetComponent<Button>()->setEnabled(false); }, {40, 0}, "blocked:Top"},
      {"a panel above both stops the tap",
       [](HitTest& t) {
         SceneObject& panel = t.root.AddChild("Panel");
         panel.rect().size = {720, 1280};
         panel.AddComponent<Image>();
       },
       {40, 0}, "blocked:Panel"},
      {"a panel that does not catch taps",
       [](HitTest& t) {
         SceneObject& panel = t.root.AddChild("Panel");
         panel.rect().size = {720, 1280};
         panel.AddComponent<Image>().raycastTarget = false;
       },
       {40, 0}, "Top"},
      {"a text above is no obstacle",
       [](HitTest& t) {
         SceneObject& label = t.root.AddChild("Label");
         label.rect().size = {720, 1280};
         label.AddComponent<Text>("hello");
       },
       {40, 0}, "Top"},
      {"a button's icon belongs to the button",
       [](HitTest& t) {
         SceneObject& icon = t.top.AddChild("Icon");
         icon.rect().size = {50, 50};
         icon.AddComponent<Image>();
       },
       {50, 0}, "Top"},
      {"an icon of a non-interactable button passes the tap on",
       [](HitTest& t) {
         SceneObject& icon = t.top.AddChild("Icon");
         icon.rect().size = {50, 50};
         icon.AddComponent<Image>();
         t.top.GetComponent<Button>()->interactable = false;
       },
       {50, 0}, "Bottom"},
      {"a rotated parent carries its button",
       [](HitTest& t) {
         SceneObject& arm = t.root.AddChild("Arm");
         arm.rect().anchoredPosition = {0, 400};
         arm.rect().rotation = 90;
         t.button("Turned", {100, 0}, {60, 20}, &arm);  // lies upright at (0, 500) after the turn
       },
       {0, 525}, "Turned"},
      {"a scaled-down button shrinks its area",
       [](HitTest& t) { t.top.rect().scale = {0.1f, 0.1f, 1}; }, {20, 0}, "Bottom"},
      {"roots that survive scene loads lie above the scene",
       [](HitTest& t) {
         SceneObject& dialog = t.app.scenes().CreateRoot("Dialog");
         dialog.rect().size = {100, 100};
         dialog.AddComponent<Image>();
         dialog.AddComponent<Button>();
         t.app.scenes().DontDestroyOnLoad(dialog);
         SceneObject& later = t.app.scenes().CreateRoot("LaterSceneRoot");  // created after, but a scene root
         later.rect().size = {100, 100};
         later.AddComponent<Image>();
         later.AddComponent<Button>();
       },
       {0, 0}, "Dialog"},
  };
  // Each case on a fresh copy of the fixture's scene.
  struct Fresh : HitTest {
    void TestBody() override {}
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh t;
    c.setup(t);
    EXPECT_EQ(t.hitName(c.point), c.expected);
  }
}

TEST_F(HitTest, TapsClickToggleAndFocus) {
  InputRouter input(app);
  int clicks = 0;
  top.GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  input.tap({40, 0});
  EXPECT_EQ(clicks, 1);
  input.tap({400, 400});  // nothing there
  EXPECT_EQ(clicks, 1);

  SceneObject& sw = root.AddChild("Switch");
  sw.rect().anchoredPosition = {0, 500};
  sw.rect().size = {100, 50};
  Toggle& toggle = sw.AddComponent<Toggle>();
  input.tap({0, 500});
  EXPECT_FALSE(toggle.isOn());

  SceneObject& box = root.AddChild("Box");
  box.rect().anchoredPosition = {0, -500};
  box.rect().size = {300, 60};
  InputField& field = box.AddComponent<InputField>();
  std::vector<std::string> ended;
  field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  input.tap({0, -500});
  EXPECT_EQ(input.focused(), &field);
  input.typeText("hi");
  input.tap({40, 0});  // tapping elsewhere ends the editing
  EXPECT_EQ(input.focused(), nullptr);
  EXPECT_EQ(ended, std::vector<std::string>{"hi"});
  EXPECT_EQ(clicks, 2);
}

class Typing : public ::testing::Test {
 protected:
  App app{App::Options{}};
  App::Scope scope{app};
  SceneObject& box = app.scenes().CreateRoot("Box");
  InputField& field = box.AddComponent<InputField>();
  InputRouter input{app};
  std::vector<std::string> changes;

  void SetUp() override {
    field.onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
    input.focus(&field);
  }
};

TEST_F(Typing, EachCharacterIsOneChangeAndContentTypesFilter) {
  struct Case {
    ContentType type;
    int limit;
    const char* typed;
    const char* result;
  };
  const Case cases[] = {
      {ContentType::Standard, 0, "Ab c", "Ab c"},
      {ContentType::Standard, 0, "a\tb\x01" "c", "abc"},          // control characters are not typed
      {ContentType::IntegerNumber, 0, "-12a3-", "-123"},          // digits, and a sign only first
      {ContentType::Email, 0, "me @x.io", "me@x.io"},
      {ContentType::Standard, 3, "abcdef", "abc"},
      // A limit counted in bytes never cuts a character in half: é is two bytes.
      {ContentType::Standard, 3, "a\xC3\xA9\xC3\xA9", "a\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    field.SetTextWithoutNotify("");
    field.contentType = c.type;
    field.characterLimit = c.limit;
    input.typeText(c.typed);
    EXPECT_EQ(field.text(), c.result);
  }
  changes.clear();
  field.SetTextWithoutNotify("");
  field.characterLimit = 0;
  field.contentType = ContentType::Standard;
  input.typeText("ok");
  EXPECT_EQ(changes, (std::vector<std::string>{"o", "ok"}));
}

TEST_F(Typing, KeysEditTheFieldBeforeReachingTheGame) {
  input.typeText("n\xC3\xA9");  // "né"
  input.pressKey(Key::Backspace);
  EXPECT_EQ(field.text(), "n");  // the whole two-byte character went
  app.tick(1.0 / 60);
  EXPECT_FALSE(app.input().GetKeyDown(Key::Backspace));

  // Escape first closes the editing (like the phone's back key over a keyboard), then reaches the game.
  std::vector<std::string> ended;
  field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  input.pressKey(Key::Escape);
  EXPECT_EQ(input.focused(), nullptr);
  EXPECT_EQ(ended, std::vector<std::string>{"n"});
  struct Probe : Component {
    bool sawEscape = false;
    void Update() override { sawEscape = sawEscape || app().input().GetKeyDown(Key::Escape); }
  };
  Probe& probe = box.AddComponent<Probe>();
  app.tick(1.0 / 60);
  app.tick(1.0 / 60);
  EXPECT_FALSE(probe.sawEscape);
  input.pressKey(Key::Escape);
  app.tick(1.0 / 60);
  EXPECT_TRUE(probe.sawEscape);

  // Typing without a focused field changes nothing.
  input.typeText("zzz");
  EXPECT_EQ(field.text(), "n");
  // A field made non-interactable loses its typing.
  input.focus(&field);
  field.interactable = false;
  input.typeText("x");
  EXPECT_EQ(field.text(), "n");
}

}  // namespace
}  // namespace td
