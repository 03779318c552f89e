// Every text of the three scenes fits: its rectangle lies on the canvas (nothing is cut at the window's edge)
// and the words, wrapped to the rectangle's width, fit its height at the smallest size the renderer shrinks
// to (half the asked size). The texts the game writes while it runs are checked in their longest forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/rule_variant.h"
#include "match/leave_confirm_dialog.h"
#include "menu/init_menu_script.h"
#include "menu/friends_menu.h"
#include "menu/sign_in_front.h"
#include "online/control_avatars.h"
#include "online/game_configuration_controller.h"
#include "online/registration_check.h"
#include "platform/engine/engine.h"
#include "platform/render/font_set.h"
#include "platform/render/scene_layout.h"
#include "platform/render/text_layout.h"
#include "scenes/game_scene.h"
#include "scenes/login_splash.h"
#include "scenes/menu_scene.h"

namespace td {
namespace {

// One text that does not fit. Problems are collected instead of failing at once, so a single run
// lists them together with where each stands.
struct Problem {
  std::string path, text, what;
};

// Walks up to the root, putting each parent's name in front. The result, such as
// "FriendsWindow/Panel/Notice", has the form checkWritten takes, so a reported path can be looked
// up directly.
std::string pathOf(const SceneObject& o) {
  std::string path = o.name();
  for (const SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// The reasons `text` in `object`'s Text would not show whole; empty when it fits.
std::string misfit(FontSet& fonts, const SceneObject& object, const Text& style, const std::string& text) {
  const Affine2 world = worldTransform(object);
  const Vec2 half = object.rect().size * 0.5f;
  // Corners are taken around the rectangle's centre and carried to canvas space, where (0, 0) is
  // the middle. Testing all four keeps the check right for a rotated or scaled parent; the half
  // unit allows for rounding.
  for (Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{-half.x, half.y}, Vec2{half.x, half.y}}) {
    const Vec2 at = world.apply(corner);
    if (at.x < -kCanvasWidth / 2 - 0.5f || at.x > kCanvasWidth / 2 + 0.5f || at.y < -kCanvasHeight / 2 - 0.5f ||
        at.y > kCanvasHeight / 2 + 0.5f)
      return "its rectangle leaves the canvas";
  }
  // Comes after the canvas check, so an empty text outside the canvas is still reported. A width
  // of 0 must not reach the layout, where it means no wrapping.
  if (text.empty() || object.rect().size.x <= 0) return {};
  // A size of 40 is tried at 20; a size of 7 would give 3 and is raised to 4. The wrap width drops
  // its fraction, which errs on the strict side.
  const TextStyle smallest{std::max(4, static_cast<int>(style.fontSize / 2)), style.bold, style.color, style.alignment,
                           static_cast<int>(object.rect().size.x)};
  const TextLines lines = layoutText(fonts, text, smallest);
  if (lines.width > smallest.wrapWidth) return "a word is wider than the rectangle";
  // Both heights are in the object's own units, so a parent's scale matters only to the canvas
  // check. The 5% slack lets a rectangle 100 high hold lines up to 105.
  if (lines.height > object.rect().size.y * 1.05f) return "the lines are taller than the rectangle";
  return {};
}

class TextFit : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without fonts no measurement means anything; a fatal failure in SetUp makes gtest skip the
    // test body.
    ASSERT_TRUE(fonts.ok()) << fonts.error();
    registerLoginSplashScene();
    registerMenuScene();
    registerGameScene();
  }
  // Every Text of the scene as built, active or not.
  void checkScene(const char* scene) {
    // A fresh app for each scene keeps objects of one from being found in another.
    App app(App::Options{.name = scene});
    App::Scope scope(app);
    app.scenes().LoadScene(scene);
    // One frame runs before the texts are read, so what the scene changes in its first frame is
    // measured too.
    app.tick(1.0 / 60);
    for (const auto& root : app.scenes().roots())
      for (const Text* t : root->GetComponentsInChildren<Text>(true))
        check(t->gameObject(), *t, t->text);
  }
  // Shared by both kinds of check: the text is passed apart from the style, so a string can be
  // measured without being written into the object.
  void check(const SceneObject& o, const Text& style, const std::string& text) {
    const std::string why = misfit(fonts, o, style, text);
    if (!why.empty()) problems.push_back({pathOf(o), text, why});
  }
  // A text the game writes at run time into the object at `path` of `scene`.
  void checkWritten(const char* scene, const std::string& path, const std::vector<std::string>& texts) {
    App app(App::Options{.name = scene});
    App::Scope scope(app);
    app.scenes().LoadScene(scene);
    app.tick(1.0 / 60);
    SceneObject* o = app.scenes().FindByPath(path);
    // A wrong path ends this call alone; the test goes on with its next checkWritten.
    ASSERT_NE(o, nullptr) << path;
    // Looks on the object itself, not its children, so the path must name the very object that
    // carries the Text.
    const Text* style = o->GetComponent<Text>();
    ASSERT_NE(style, nullptr) << path;
    for (const std::string& t : texts) check(*o, *style, t);
  }
  // Runs after the test body and turns each collected problem into its own failure.
  void TearDown() override {
    for (const Problem& p : problems) ADD_FAILURE() << p.path << " \"" << p.text << "\": " << p.what;
  }

  FontSet fonts;
  std::vector<Problem> problems;
};

TEST_F(TextFit, EveryTextOfTheScenesAsBuilt) {
  for (const char* scene : {kLoginSplashScene, kMenuSceneName, kGameSceneName}) checkScene(scene);
}

TEST_F(TextFit, TextsWrittenWhileThePlayerPlays) {
  std::vector<std::string> help;
  // Read from the rule table itself, so a variant added there is checked without a change here.
  for (const board::RuleVariantRow& row : board::kRuleVariants) help.emplace_back(row.help);
  checkWritten(kMenuSceneName, "GameConfiguration/Panel/ModeHelp", help);
  // 2147483647 is the largest 32-bit int, ten digits wide; the second text pairs a zero with a
  // large stake.
  checkWritten(kMenuSceneName, "GameConfiguration/Panel/CoinsHint",
               {stakeCoverText(2147483647, 500), stakeCoverText(0, 5000000)});
  checkWritten(kMenuSceneName, "MatchPlayers/MatchPlayersCanvas/Notice", {ControlAvatars::kInviteText});
  // This dialog gets the short wordings; the login scene below is checked with the longer ones it
  // shows.
  checkWritten(kMenuSceneName, "NotAvailableDialog/Message",
               {InitMenuScript::kNotAvailableText, SignInFront::kNoProviderShortText,
                SignInFront::kProviderUnreachableShortText});
  checkWritten(kMenuSceneName, "MatchPlayers/MatchPlayersCanvas/StartButtonPrivate/Text",
               {ControlAvatars::kWaitingCaption});
  checkWritten(kMenuSceneName, "FriendsWindow/Panel/Notice", {FriendsMenu::kNoFriendsText, FriendsMenu::kNoRoomText});
  checkWritten(kMenuSceneName, "InvitationWindow/Panel/Message", {"Guest123456789 invite you to private room."});
  // The name here is already shortened with dots, unlike the full names in the two messages around
  // it.
  checkWritten(kMenuSceneName, "RemoveFriendDialog/Panel/Message", {"Remove Guest1234567... from your friends?"});
  checkWritten(kGameSceneName, "FriendRequestWindow/Panel/Message", {"Guest123456789 want to add you to Friends"});
  checkWritten(kLoginSplashScene, "LoginCanvas/SocialUnavailableText", {SignInFront::kSocialUnavailableText, SignInFront::kProviderUnreachableText});
  checkWritten(kLoginSplashScene, "IdRegisterDialog/InvalidInput", {"Email address already exists"});
  checkWritten(kLoginSplashScene, "IdRegisterDialog/InvalidInput/FieldText",
               {fieldProblemText(RegistrationField::Email), fieldProblemText(RegistrationField::Password),
                fieldProblemText(RegistrationField::Nickname)});
  // The largest int and zero take the message to both ends of its amount.
  checkWritten(kGameSceneName, "GameScene/GameGUI/LeaveConfirm/Window/Panel/Message",
               {LeaveConfirmDialog::messageFor(2147483647), LeaveConfirmDialog::messageFor(0)});
  // The explicit std::string lets the shared constant join the literals in one list of strings.
  checkWritten(kGameSceneName, "GameScene/GameGUI/MatchNote/Plate/Text",
               {"Time's up: your turn passed", "Third 6 in a row: Guest123456's turn passed",
                std::string(board::kHomeLockHelp)});
  checkWritten(kGameSceneName, "GameScene/GameGUI/Player0/Main/Timer/Count", {"20"});
}

}  // namespace
}  // namespace td
