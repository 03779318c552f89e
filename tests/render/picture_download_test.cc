// Picture downloads: a PNG written by the test arrives over a file:// address with its exact pixels, on
// the App's thread in a later frame; a failed or refused download calls back once with null (the caller's
// picture stays as it was) and logs the address without its secrets; an App may go away with downloads
// still pending.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/render/art_names.h"
#include "platform/render/picture_downloader.h"
#include "platform/render/sdl_platform.h"
#include "test_support.h"

namespace td {
namespace {

// Ticks until `done` or five seconds of real time (the transfer runs on a real thread).
template <class F>
bool tickUntil(App& app, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < end) {
    app.tick(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

std::filesystem::path writePng(const std::filesystem::path& dir, const std::vector<uint32_t>& words, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
  for (int y = 0; y < h; ++y) std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &words[y * w], w * 4);
  const auto path = dir / "picture.png";
  EXPECT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
  return path;
}

class DownloadTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  App app{App::Options{}};
  App::Scope scope{app};
  MemoryLogSink log{app.log()};
  SdlPlatform* platform = nullptr;

  void SetUp() override {
    auto p = std::make_unique<SdlPlatform>(app, SdlPlatform::Outputs{});
    platform = p.get();
    app.setPlatform(std::move(p));
  }
};

TEST_F(DownloadTest, AFileAddressDeliversThePicturesPixels) {
  const std::vector<uint32_t> words{0xFF0000FF, 0x00FF0080, 0x0000FFFF, 0xFFFFFF00, 0x12345678, 0x000000FF};
  const auto path = writePng(dir.path(), words, 3, 2);
  Picture got;
  int calls = 0;
  std::thread::id thread;
  app.platform().downloadPicture("file://" + path.string(), [&](Picture p) {
    got = std::move(p);
    ++calls;
    thread = std::this_thread::get_id();
  });
  EXPECT_EQ(calls, 0);  // never from inside the request
  ASSERT_TRUE(tickUntil(app, [&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(thread, std::this_thread::get_id());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width, 3);
  EXPECT_EQ(got->height, 2);
  EXPECT_EQ(got->rgba, words);
  EXPECT_TRUE(got->name.empty());
}

TEST_F(DownloadTest, AFailedDownloadLeavesThePictureAsItWas) {
  SceneObject& avatar = app.scenes().CreateRoot("Avatar");
  Image& image = avatar.AddComponent<Image>(art::avatarPicture(3));
  const Picture before = image.sprite;
  int calls = 0;
  // The way game code uses it: keep the old picture unless a new one came.
  app.platform().downloadPicture("file:///no/such/folder/avatar.png?access_token=SECRET", [&](Picture p) {
    ++calls;
    if (p) image.sprite = p;
  });
  ASSERT_TRUE(tickUntil(app, [&] { return calls > 0; }));
  for (int i = 0; i < 10; ++i) app.tick(1.0 / 60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(image.sprite, before);
  EXPECT_TRUE(log.containsPrefix("Picture download failed: file:///no/such/folder/avatar.png: "));
  for (const auto& line : log.texts()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

TEST_F(DownloadTest, RefusedAndUnusableAnswersGiveNull) {
  const auto text = dir.path() / "notes.txt";
  std::ofstream(text) << "this is not a picture";
  const auto big = writePng(dir.path(), std::vector<uint32_t>(64 * 64, 0x336699FF), 64, 64);
  struct Case {
    std::string url;
    const char* reason;
    size_t maxBytes;
  };
  const Case cases[] = {
      {"ftp://127.0.0.1/a.png", "scheme 'ftp' is not fetched", size_t(8) << 20},
      {"", "empty address", size_t(8) << 20},
      {"file://" + text.string(), "not a picture", size_t(8) << 20},
      {"file://" + big.string(), "larger than 100 bytes", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    PictureDownloader::Limits limits;
    limits.maxBytes = c.maxBytes;
    PictureDownloader downloader(app, limits);
    int calls = 0;
    Picture got = art::picture("marker");
    downloader.fetch(c.url, [&](Picture p) {
      ++calls;
      got = p;
    });
    ASSERT_TRUE(tickUntil(app, [&] { return calls > 0; }));
    EXPECT_FALSE(got);
    EXPECT_TRUE(log.containsPrefix("Picture download failed: ")) << c.reason;
    bool found = false;
    for (const auto& line : log.texts()) found = found || line.find(c.reason) != std::string::npos;
    EXPECT_TRUE(found) << c.reason;
    log.clear();
  }
}

TEST(PictureDownloaderRedaction, AddressesLoseQueriesAndCredentials) {
  EXPECT_EQ(PictureDownloader::redacted("https://u:pw@host.test/a/b.png?token=1#x"), "https://host.test/a/b.png");
  EXPECT_EQ(PictureDownloader::redacted("http://host.test/p@q.png"), "http://host.test/p@q.png");
  EXPECT_EQ(PictureDownloader::redacted("file:///tmp/a.png"), "file:///tmp/a.png");
}

TEST(PictureDownloaderLifetime, AnAppCanGoAwayWithDownloadsPending) {
  testing::TempDir dir;
  const auto path = writePng(dir.path(), std::vector<uint32_t>(256 * 256, 0x80808080), 256, 256);
  int calls = 0;
  {
    App app{App::Options{}};
    app.setPlatform(std::make_unique<SdlPlatform>(app, SdlPlatform::Outputs{}));
    for (int i = 0; i < 20; ++i) app.platform().downloadPicture("file://" + path.string(), [&](Picture) { ++calls; });
    app.tick(1.0 / 60);
  }
  // Callbacks not delivered yet are dropped with the App and never run afterwards; a worker posting into
  // the destroyed App would be reported by the sanitizer build.
  const int atEnd = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls, atEnd);
}

}  // namespace
}  // namespace td
