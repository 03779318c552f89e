// The house-ads endpoint: the list and the pictures served from the operator's folder, and every request
// that must not be answered from it (a name that is no package name, a path or link that leads outside the
// folder, a file too large, a damaged or missing list), each with a log line.
#include <gtest/gtest.h>

#include <fstream>

#include "contract/house_ad_answer.h"
#include "server/house_ads.h"
#include "test_support.h"

namespace td {
namespace {

class HouseAdsTest : public ::testing::Test {
 protected:
  HouseAdsTest() {
    folder = std::filesystem::path(dir.path()) / "ads";
    std::filesystem::create_directories(folder / "Android_PNG" / "Portrait");
    write(folder / HouseAds::kListFile, "# the operator's list\n\ncom.example.other;3-7\n");
    write(folder / "Android_PNG" / "Portrait" / "com.example.other.png", std::string("\x89PNG\r\n\x1a\n", 8) + "body");
    write(std::filesystem::path(dir.path()) / "secret.png", "secret");
  }
  static void write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  HouseAds ads(size_t maxPicture = 1 << 20) {
    HouseAdsSettings s;
    s.folder = folder;
    s.maxPictureBytes = maxPicture;
    return HouseAds(s, [this](const std::string& line) { lines.push_back(line); });
  }
  bool logged(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  testing::TempDir dir;
  std::filesystem::path folder;
  std::vector<std::string> lines;
};

TEST_F(HouseAdsTest, ServesTheListAndThePicture) {
  HouseAds a = ads();
  for (const char* target : {"/ServerVelmora//default.php?os=android&calling_app=android", "/ServerVelmora/default.php"}) {
    SCOPED_TRACE(target);
    auto list = a.answer(target);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_EQ(list->body, "API_DATA_BEGIN|com.example.other;3-7|API_DATA_END\n");
    ASSERT_TRUE(parseHouseAdAnswer(list->body, nullptr));
  }
  auto picture = a.answer("/ServerVelmora/Android_PNG/Portrait/com.example.other.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->contentType, "image/png");
  EXPECT_EQ(picture->body.substr(8), "body");
  EXPECT_FALSE(a.answer("/healthz")) << "other paths are not the endpoint's";
}

TEST_F(HouseAdsTest, NothingOutsideTheFolderIsServed) {
  std::filesystem::create_symlink(std::filesystem::path(dir.path()) / "secret.png", folder / "Android_PNG" / "Portrait" / "linked.png");
  HouseAds a = ads();
  const char* targets[] = {
      "/ServerVelmora/Android_PNG/Portrait/../../../secret.png",
      "/ServerVelmora/Android_PNG/Portrait/..%2F..%2F..%2Fsecret.png",
      "/ServerVelmora/Android_PNG/Portrait/a/../../../../secret.png",
      "/ServerVelmora/Android_PNG/Portrait/.png",
      "/ServerVelmora/Android_PNG/Portrait/com.example.other.txt",
      "/ServerVelmora/Android_PNG/Portrait/linked.png",
      "/ServerVelmora/house-ads.txt",
      "/ServerVelmora/../secret.png",
  };
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    auto answer = a.answer(target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->body.find("secret"), std::string::npos);
  }
  EXPECT_TRUE(logged("lies outside the folder"));
  EXPECT_TRUE(logged("not a package name"));
}

TEST_F(HouseAdsTest, AMissingDamagedOrOversizedFileIsAnErrorWithALogLine) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* target;
    int status;
    const char* line;
  };
  const std::string list = "/ServerVelmora//default.php?os=android";
  const std::string picture = "/ServerVelmora/Android_PNG/Portrait/com.example.other.png";
  const Case cases[] = {
      {"no list", [&] { std::filesystem::remove(folder / HouseAds::kListFile); }, list.c_str(), 404, "is missing"},
      {"damaged list", [&] { write(folder / HouseAds::kListFile, "com.example.other;soon\n"); }, list.c_str(), 500,
       "is damaged"},
      {"escaping id", [&] { write(folder / HouseAds::kListFile, "../secret;1\n"); }, list.c_str(), 500, "is damaged"},
      {"empty list", [&] { write(folder / HouseAds::kListFile, "# nothing yet\n"); }, list.c_str(), 404, "names no app"},
      {"oversized list", [&] { write(folder / HouseAds::kListFile, std::string(5000, 'a').append(";1\n")); }, list.c_str(),
       404, "more than 4096"},
      {"no picture", [&] { std::filesystem::remove(folder / "Android_PNG/Portrait/com.example.other.png"); },
       picture.c_str(), 404, "is missing"},
      {"oversized picture", [&] { write(folder / "Android_PNG/Portrait/com.example.other.png", std::string(2000, 'x')); },
       picture.c_str(), 404, "more than 1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(folder / HouseAds::kListFile, "com.example.other;3-7\n");
    write(folder / "Android_PNG/Portrait/com.example.other.png", "png");
    lines.clear();
    c.change();
    auto answer = ads(1000).answer(c.target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_TRUE(logged(c.line)) << (lines.empty() ? "(no line)" : lines.back());
  }
}

TEST_F(HouseAdsTest, NoFolderMeansNoHouseAds) {
  HouseAds none(HouseAdsSettings{}, [](const std::string&) {});
  auto answer = none.answer("/ServerVelmora//default.php?os=android");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
}

}  // namespace
}  // namespace td
