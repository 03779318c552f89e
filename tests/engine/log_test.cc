// Where log lines go in a running program: the rotated log file keeps to its bound and to the newest lines,
// and the console shows errors while the file and the in-memory sinks get every line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/app.h"
#include "platform/engine/log_file.h"
#include "test_support.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// getline strips the newline, so sizes counted from these lines need one byte more per line. A
// missing file yields an empty list just as an empty one does, so tests that care ask fs::exists
// as well.
std::vector<std::string> linesOf(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Builds the name of a rotated file: "game.log" with 1 gives "game.log.1". A higher number means
// an older file.
fs::path numbered(const fs::path& file, int n) { return file.string() + "." + std::to_string(n); }

TEST(LogFileTest, NeverGrowsPastItsBoundAndKeepsTheNewestLinesInOrder) {
  struct Case {
    const char* what;
    // keep counts the rotated files beside the current one, so with keep 3 up to four files exist,
    // each within maxBytes.
    LogFile::Limits limits;
    int lines;
  };
  const Case cases[] = {
      {"no rotation needed", {.maxBytes = 4096, .keep = 3}, 20},
      {"rotated many times", {.maxBytes = 200, .keep = 3}, 500},
      {"one kept file", {.maxBytes = 100, .keep = 1}, 50},
      {"nothing kept", {.maxBytes = 100, .keep = 0}, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const fs::path file = dir.path() / "game.log";
    std::vector<std::string> written;
    {
      LogFile log(file, c.limits);
      for (int i = 0; i < c.lines; ++i) {
        // The 0 to 12 trailing dots vary the line length, so files fill up to different distances
        // from the bound instead of ending at the same point each time.
        written.push_back("line " + std::to_string(i) + std::string(static_cast<size_t>(i % 13), '.'));
        log.write(written.back());
      }
    }
    // Every file within the bound; no more files than kept.
    std::vector<std::string> kept;
    // Walks from the highest number down to the current file, which puts the collected lines in
    // the order they were written.
    for (int n = c.limits.keep; n >= 0; --n) {
      const fs::path f = n == 0 ? file : numbered(file, n);
      if (!fs::exists(f)) continue;
      EXPECT_LE(fs::file_size(f), c.limits.maxBytes) << f;
      for (auto& line : linesOf(f)) kept.push_back(line);
    }
    EXPECT_FALSE(fs::exists(numbered(file, c.limits.keep + 1)));
    // Oldest file first, the kept lines are exactly the newest written ones, whole and without a gap.
    ASSERT_FALSE(kept.empty());
    // Must hold before the next line, which steps back kept.size() elements from the end and would
    // otherwise leave the vector.
    ASSERT_LE(kept.size(), written.size());
    EXPECT_EQ(kept, std::vector<std::string>(written.end() - static_cast<long>(kept.size()), written.end()));
    // Dropped are only the oldest lines: each kept rotated file was filled up to less than one line short.
    size_t keptBytes = 0, writtenBytes = 0, longest = 0;
    for (auto& line : kept) keptBytes += line.size() + 1;
    for (auto& line : written) {
      writtenBytes += line.size() + 1;
      longest = std::max(longest, line.size() + 1);
    }
    // A file is rotated when the next line doesn't fit, so it then lacks less than one line. In
    // the second case the longest line takes 21 bytes with its newline, so three kept files hold
    // at least 3 * (200 - 21) = 537 bytes. With keep 0 the lower limit is 0.
    if (writtenBytes <= c.limits.maxBytes) EXPECT_EQ(keptBytes, writtenBytes);
    else EXPECT_GE(keptBytes, static_cast<size_t>(c.limits.keep) * (c.limits.maxBytes - longest));
  }
}

TEST(LogFileTest, ALineLongerThanTheBoundIsCutToIt) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "game.log";
  {
    LogFile log(file, {.maxBytes = 64, .keep = 1});
    log.write("short");
    log.write(std::string(1000, 'x'));
  }
  EXPECT_EQ(linesOf(numbered(file, 1)), std::vector<std::string>{"short"});
  // 63 characters, not 64: the newline counts towards the bound and must still fit.
  EXPECT_EQ(linesOf(file), std::vector<std::string>{std::string(63, 'x')});
  EXPECT_EQ(fs::file_size(file), 64u);
}

TEST(LogFileTest, ARestartAppendsAndCountsWhatTheFileAlreadyHolds) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "game.log";
  // Each braced temporary below stands for one run of the program. The first two write 60 and 30
  // bytes, 90 in all, which fits. If a new LogFile counted from zero, the third would append to
  // 120 bytes instead of rotating.
  const LogFile::Limits limits{.maxBytes = 100, .keep = 2};
  { LogFile(file, limits).write(std::string(59, 'a')); }
  { LogFile(file, limits).write(std::string(29, 'b')); }
  EXPECT_EQ(linesOf(file), (std::vector<std::string>{std::string(59, 'a'), std::string(29, 'b')}));
  EXPECT_FALSE(fs::exists(numbered(file, 1)));
  { LogFile(file, limits).write(std::string(29, 'c')); }  // 90 + 30 bytes would cross the bound
  EXPECT_EQ(linesOf(numbered(file, 1)).size(), 2u);
  EXPECT_EQ(linesOf(file), std::vector<std::string>{std::string(29, 'c')});
}

TEST(LogFileTest, TheFileIsReadableByItsOwnerOnly) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "game.log";
  std::ofstream(file) << "left by an older run\n";
  // The file exists beforehand with wide permissions, because a mode given at opening applies to
  // newly created files only; an existing one has to be narrowed explicitly.
  fs::permissions(file, fs::perms::all);
  { LogFile(file).write("a line"); }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // st_mode also holds the file type, so the mask leaves just the permission bits. 0600 is read
  // and write for the owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(LogFileTest, AFileThatCannotBeOpenedIsSaidOnceAndItsLinesDropped) {
  struct Case {
    const char* what;
    bool symlink;  // else the folder is missing
  };
  const Case cases[] = {{"a missing folder", false}, {"a symbolic link in its place", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const fs::path other = dir.path() / "other.txt";
    // With the link, the target exists and can be written, so an ordinary open would follow it and
    // add log lines to other.txt.
    const fs::path file = c.symlink ? dir.path() / "game.log" : dir.path() / "missing-folder" / "game.log";
    if (c.symlink) {
      std::ofstream(other) << "not a log\n";
      fs::create_symlink(other, file);
    }
    ::testing::internal::CaptureStderr();
    {
      // Each line is longer than the 10-byte bound, so the writes would also call for cutting and
      // rotation; neither may touch the disk when there is no open file.
      LogFile log(file, {.maxBytes = 10, .keep = 1});
      for (int i = 0; i < 5; ++i) log.write("a line past the bound");
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Counts all lines on the captured stderr: five writes, one message.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("ERROR the log file " + file.string() + " could not be opened"), std::string::npos) << err;
    if (c.symlink) EXPECT_EQ(linesOf(other), std::vector<std::string>{"not a log"});
    else EXPECT_FALSE(fs::exists(file));
  }
}

TEST(AppLogTest, TheConsoleShowsItsLevelsWhileTheFileAndMemoryGetEveryLine) {
  struct Case {
    ConsoleLog console;
    std::string expectedConsole;
  };
  const Case cases[] = {
      {ConsoleLog::Errors, "ERROR [phone] the store could not be read\n"},
      {ConsoleLog::Everything, "[phone] signed in\nERROR [phone] the store could not be read\n[phone] menu open\n"},
      {ConsoleLog::Nothing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.console));
    testing::TempDir dir;
    const fs::path file = dir.path() / "tumbledash.log";
    ::testing::internal::CaptureStderr();
    {
      // The App ends with this block, before the captured console text and the file are compared,
      // so whatever it writes while closing is included.
      App app{App::Options{.name = "phone", .console = c.console, .logFile = file}};
      MemoryLogSink memory(app.log());
      app.log().info("signed in");
      app.log().error("the store could not be read");
      app.log().info("menu open");
      EXPECT_EQ(memory.texts(),
                (std::vector<std::string>{"signed in", "the store could not be read", "menu open"}));
    }
    // Compares the whole console output, so any further line the App printed at start or end would
    // fail the test.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expectedConsole);
    EXPECT_EQ(linesOf(file), (std::vector<std::string>{"[phone] signed in", "ERROR [phone] the store could not be read",
                                                      "[phone] menu open"}));
  }
}

TEST(AppLogTest, LinesWrittenWhileTheAppIsMadeReachTheFile) {
  testing::TempDir dir;
  // Broken JSON makes the Prefs store report an error during construction, before a caller could
  // attach a sink of its own. The line reaches the file only if that was attached first.
  std::ofstream(dir.path() / "prefs.json") << "{ not json";
  { App app{App::Options{.dataDir = dir.path(), .name = "phone", .logFile = dir.path() / "tumbledash.log"}}; }
  const auto lines = linesOf(dir.path() / "tumbledash.log");
  ASSERT_FALSE(lines.empty()) << "the unreadable Prefs store is said while the App is made";
  EXPECT_TRUE(lines[0].starts_with("ERROR [phone] ")) << lines[0];
}

}  // namespace
}  // namespace td
