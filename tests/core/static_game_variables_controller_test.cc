// The picture tables' container: found by name, surviving scene loads once started, and the avatar lookup
// that turns any record's avatar index into a picture.
#include "core/static_game_variables_controller.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace td {
namespace {

// Follows the picture container through a scene change and its destruction, then tries the avatar
// lookup by index text and by number. Find() goes by the object's name, so the first test creates
// the container under kObjectName. The lookup test calls its component directly and can use
// another name.
TEST(StaticGameVariablesControllerTest, SurvivesSceneLoadsUntilDestroyed) {
  App app{App::Options{}};
  App::Scope scope(app);
  app.scenes().registerLocalBuilder("LoginSplash", [](App& a) {
    auto& container = a.scenes().CreateRoot(StaticGameVariablesController::kObjectName);
    container.AddComponent<StaticGameVariablesController>().avatars = {namedPicture("avatar_0")};
  });
  app.scenes().registerLocalBuilder("MenuScene", [](App& a) { a.scenes().CreateRoot("menu"); });
  app.scenes().LoadScene("LoginSplash");
  app.tick(1.0 / 60);  // builds the scene
  // Needed before the next load: the container outlives its scene once Start has run.
  app.tick(1.0 / 60);  // Start
  StaticGameVariablesController* statics = StaticGameVariablesController::Find();
  ASSERT_NE(statics, nullptr);
  EXPECT_EQ(statics->emojiPerPack, 12);
  EXPECT_EQ(statics->packsCount, 6);

  app.scenes().LoadScene("MenuScene");
  app.tick(1.0 / 60);
  // The same pointer proves survival, as MenuScene creates no container of its own.
  ASSERT_EQ(StaticGameVariablesController::Find(), statics);
  EXPECT_EQ(statics->avatarAt(0)->name, "avatar_0");

  statics->destroy();
  // Destruction is checked after a further tick.
  app.tick(1.0 / 60);
  EXPECT_EQ(StaticGameVariablesController::Find(), nullptr);
}

TEST(StaticGameVariablesControllerTest, AvatarIndexOutsideTheTableGivesAvatarZero) {
  App app{App::Options{}};
  App::Scope scope(app);
  auto& statics = app.scenes().CreateRoot("c").AddComponent<StaticGameVariablesController>();
  // With no avatar zero to fall back on, the result is null, so this must run before the table is
  // filled.
  EXPECT_EQ(statics.avatarFor("0"), nullptr);  // empty table
  statics.avatars = {namedPicture("a0"), namedPicture("a1"), namedPicture("a2")};
  // "3" is one past the end, "1x" must not be read as 1, and "99999999999" does not fit an int.
  const std::pair<const char*, const char*> cases[] = {{"0", "a0"},  {"2", "a2"}, {"3", "a0"},  {"-1", "a0"},
                                                       {"1x", "a0"}, {"", "a0"},  {"fb", "a0"}, {"99999999999", "a0"}};
  for (auto [index, expected] : cases) EXPECT_EQ(statics.avatarFor(index)->name, expected) << index;
  EXPECT_EQ(statics.avatarAt(1)->name, "a1");
  EXPECT_EQ(statics.avatarAt(1000)->name, "a0");
}

}  // namespace
}  // namespace td
