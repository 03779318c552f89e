// Prefs persistence and the seeded Random's conventions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <set>

#include "platform/engine/engine.h"
#include "test_support.h"

namespace td {
namespace {

// Checks stored prefs through the disk: a test writes through one App on a temporary directory,
// then reads the result through another App on that directory or from the files themselves. A
// value held only in memory would therefore fail. The damage tests also write or cut the store by
// hand before an App opens it. The Random tests need no App; they draw from fixed seeds, so their
// results repeat from run to run.
TEST(PrefsTest, ValuesSurviveARestartOfTheApp) {
  testing::TempDir dir;
  {
    App app{App::Options{.dataDir = dir.path()}};
    app.prefs().SetInt("EnableSounds", 1);
    app.prefs().SetString("LoggedType", "Guest");
    app.prefs().SetString("colon", ":|");
    app.prefs().SetInt("gone", 3);
    app.prefs().DeleteKey("gone");
  }
  App app{App::Options{.dataDir = dir.path()}};
  EXPECT_EQ(app.prefs().GetInt("EnableSounds", 0), 1);
  EXPECT_EQ(app.prefs().GetString("LoggedType"), "Guest");
  EXPECT_EQ(app.prefs().GetString("colon"), ":|");
  EXPECT_FALSE(app.prefs().HasKey("gone"));
  EXPECT_EQ(app.prefs().GetInt("gone", 42), 42);
  // A key of the other type reads as the default.
  EXPECT_EQ(app.prefs().GetInt("LoggedType", -1), -1);
  EXPECT_EQ(app.prefs().GetString("EnableSounds", "none"), "none");
  app.prefs().DeleteAll();
  // The first App is still alive here, so DeleteAll must already have reached the disk when it
  // returned, not at shutdown.
  App again{App::Options{.dataDir = dir.path()}};
  EXPECT_FALSE(again.prefs().HasKey("LoggedType"));
  EXPECT_EQ(again.prefs().GetInt("GamesPlayed", 1), 1);
}

TEST(PrefsTest, AnUnreadableStoreIsSetAsideNotFatal) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "prefs.json") << "{ not json";
  App app{App::Options{.dataDir = dir.path()}};
  EXPECT_FALSE(app.prefs().HasKey("anything"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.bad"));
  // Setting the bad file aside must leave room for a working store: this write has to produce one
  // that the next App can load.
  app.prefs().SetInt("a", 1);
  App again{App::Options{.dataDir = dir.path()}};
  EXPECT_EQ(again.prefs().GetInt("a", 0), 1);
}

// A file that can't be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PrefsTest, ADamagedStoreIsReportedAndTheGuestComesBackFromItsCopy) {
  testing::TempDir dir;
  const auto store = dir.path() / "prefs.json";
  {
    App app{App::Options{.dataDir = dir.path()}};
    app.prefs().SetString("unique_identifier", "6f1c2a4e-0000-4000-8000-00000000beef");
    app.prefs().SetString("LoggedType", "Guest");
  }
  const std::string good = fileText(store);
  // The temporary stream closes at the end of this statement, so the torn half is on disk before
  // the next App opens it. Half of the text lacks the closing brace and can't parse.
  std::ofstream(store, std::ios::trunc) << good.substr(0, good.size() / 2);  // torn by a failing disk
  {
    App app{App::Options{.dataDir = dir.path(), .logFile = dir.path() / "tumbledash.log"}};
    EXPECT_EQ(app.prefs().GetString("unique_identifier"), "6f1c2a4e-0000-4000-8000-00000000beef");
    // LoggedType was the last value written, so the copy has to be as recent as the store, not one
    // save behind.
    EXPECT_EQ(app.prefs().GetString("LoggedType"), "Guest");
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.bad"));
  const std::string logged = fileText(dir.path() / "tumbledash.log");
  EXPECT_NE(logged.find("Prefs: unreadable store " + store.string()), std::string::npos) << logged;
  // rfind with position 0 can match only at the start, so this demands that the log opens with
  // ERROR.
  EXPECT_EQ(logged.rfind("ERROR", 0), 0u) << logged;
  App again{App::Options{.dataDir = dir.path()}};  // the store itself is whole again
  EXPECT_EQ(again.prefs().GetString("LoggedType"), "Guest");
  EXPECT_EQ(fileText(store), good);
}

TEST(PrefsTest, TextThatIsNotUtf8IsRefusedWithALogLine) {
  testing::TempDir dir;
  App app{App::Options{.dataDir = dir.path()}};
  MemoryLogSink log(app.log());
  app.prefs().SetString("PlayerName", "Ann");
  // The bytes ff and fe occur nowhere in valid UTF-8. A refused write must leave the earlier "Ann"
  // in place.
  app.prefs().SetString("PlayerName", "An\xff\xfe");
  // c3 opens a two-byte sequence whose second byte is absent, so here the key is at fault.
  app.prefs().SetInt("bad\xc3", 1);
  EXPECT_EQ(app.prefs().GetString("PlayerName"), "Ann");
  EXPECT_FALSE(app.prefs().HasKey("bad\xc3"));
  EXPECT_TRUE(log.contains("Prefs: refused to store \"PlayerName\": the key or its value is not valid UTF-8"));
  // ef bf bd is U+FFFD, the replacement character: the log shows it in place of the bad byte.
  EXPECT_EQ(log.count("Prefs: refused to store \"bad\xef\xbf\xbd\": the key or its value is not valid UTF-8"), 1);
  App again{App::Options{.dataDir = dir.path()}};
  EXPECT_EQ(again.prefs().GetString("PlayerName"), "Ann");
}

TEST(PrefsTest, TheStoreIsReadableByItsOwnerOnly) {
  testing::TempDir dir;
  App app{App::Options{.dataDir = dir.path()}};
  app.prefs().SetString("unique_identifier", "id");
  for (const char* name : {"prefs.json", "prefs.json.bak"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

TEST(RandomTest, RangesFollowTheEngineConventions) {
  Random r(1234);
  std::set<int> ints;
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    const int v = r.Range(1, 7);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 7);  // the upper bound is excluded
    ints.insert(v);
    const float f = r.Range(0.5f, 1.5f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 1.5f);  // both ends included
    // value() is drawn separately for lo and hi. With 20000 draws each, the chance of missing the
    // lowest or highest thousandth is about e^-20.
    lo = std::min(lo, r.value());
    hi = std::max(hi, r.value());
  }
  EXPECT_EQ(ints.size(), 6u);
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  // An empty range gives its lower bound, although the upper bound is otherwise excluded.
  EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(RandomTest, ASeedGivesTheSameSequenceAndStatesRestore) {
  Random a(99), b(99), c(100);
  std::vector<int> sa, sb, sc;
  for (int i = 0; i < 50; ++i) {
    sa.push_back(a.Range(0, 1000));
    sb.push_back(b.Range(0, 1000));
    sc.push_back(c.Range(0, 1000));
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  const auto saved = a.state();
  // So wide a range makes an accidental match after the restore about one in a billion.
  const int next = a.Range(0, 1 << 30);
  a.restore(saved);
  EXPECT_EQ(a.Range(0, 1 << 30), next);
}

}  // namespace
}  // namespace td
