// House ads over real HTTP: the embedded services' loopback listener serves the operator's folder, and the
// game's own downloads (the platform's text and picture downloads, on their worker thread) fetch the list
// and the picture from it; a list too large for the game's bound and a missing picture come back as
// failures with a log line.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "contract/house_ad_answer.h"
#include "platform/engine/engine.h"
#include "platform/render/sdl_platform.h"
#include "server/net/house_ads_listener.h"
#include "test_support.h"

namespace td {
namespace {

// Ticks until `done` or ten seconds of real time (the transfer runs on a real thread and socket).
template <class F>
bool tickUntil(App& app, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < end) {
    app.tick(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

TEST(HouseAdsHttp, TheGamesDownloadsFetchTheListAndThePictureFromTheListener) {
  testing::TempDir dir;
  const auto folder = dir.path() / "house-ads";
  std::filesystem::create_directories(folder / "Android_PNG" / "Portrait");
  std::ofstream(folder / "house-ads.txt") << "com.example.other;2-5\n";
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 12, 20, 32, SDL_PIXELFORMAT_RGBA8888);
  ASSERT_EQ(IMG_SavePNG(s, (folder / "Android_PNG/Portrait/com.example.other.png").string().c_str()), 0);
  SDL_FreeSurface(s);

  HouseAdsListener listener(HouseAdsSettings{.folder = folder}, [](const std::string&) {});
  App app{App::Options{}};
  App::Scope scope(app);
  MemoryLogSink log(app.log());
  app.setPlatform(std::make_unique<SdlPlatform>(app, SdlPlatform::Outputs{}));
  const std::string base = listener.mainUrl();
  EXPECT_EQ(base, "http://127.0.0.1:" + std::to_string(listener.port()) + "/ServerVelmora/");

  std::optional<std::optional<std::string>> list;
  app.platform().downloadText(base + "/default.php?os=android&calling_app=android", 4096,
                              [&](std::optional<std::string> t) { list = std::move(t); });
  ASSERT_TRUE(tickUntil(app, [&] { return list.has_value(); }));
  ASSERT_TRUE(*list);
  auto data = parseHouseAdAnswer(**list, nullptr);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->storeAppID, "com.example.other");

  bool arrived = false;
  Picture picture;
  app.platform().downloadPicture(base + "Android_PNG/Portrait/com.example.other.png", [&](Picture p) {
    picture = std::move(p);
    arrived = true;
  });
  ASSERT_TRUE(tickUntil(app, [&] { return arrived; }));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 12);
  EXPECT_EQ(picture->height, 20);

  // Too large for the game's bound, and a picture that is not there: failures, each with a line.
  list.reset();
  app.platform().downloadText(base + "/default.php?os=android", 10, [&](std::optional<std::string> t) { list = std::move(t); });
  ASSERT_TRUE(tickUntil(app, [&] { return list.has_value(); }));
  EXPECT_FALSE(*list);
  EXPECT_TRUE(log.containsPrefix("Text download failed: " + base + "/default.php: larger than 10 bytes"));
  arrived = false;
  app.platform().downloadPicture(base + "Android_PNG/Portrait/com.example.gone.png", [&](Picture p) {
    picture = std::move(p);
    arrived = true;
  });
  ASSERT_TRUE(tickUntil(app, [&] { return arrived; }));
  EXPECT_FALSE(picture);
  EXPECT_TRUE(log.containsPrefix("Picture download failed: " + base + "Android_PNG/Portrait/com.example.gone.png"));
}

}  // namespace
}  // namespace td
