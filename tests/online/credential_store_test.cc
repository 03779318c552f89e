// The protected credential store: values survive a restart, nothing is readable in the clear, and a damaged
// or orphaned file costs the stored credentials but never the game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/engine/app.h"
#include "platform/engine/credential_store.h"
#include "platform/engine/log.h"
#include "test_support.h"

namespace td {
namespace {

using testing::fileBytes;

// Masking with 0777 drops the file type bits, so a file its owner alone may read and write gives
// exactly 0600. st starts zeroed, so a path stat cannot read gives 0 and fails that comparison.
int modeOf(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// Every file under `dir`, read whole.
std::string allFiles(const std::filesystem::path& dir) {
  // Joining the files lets one search cover whatever the store left in the folder, including files
  // the test does not name. The iterator's order is unspecified, so the result is fit for
  // searching, not for comparing.
  std::string all;
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) all += fileBytes(entry.path());
  return all;
}

TEST(CredentialStoreTest, ValuesSurviveARestartAndNeverSitInTheClear) {
  testing::TempDir dir;
  Log log;
  MemoryLogSink lines(log);
  const std::string secret = "pa55-Word-unique-7731";
  {
    // This store is destroyed at the end of its block, before `again` opens the same folder, so
    // the later reads can only be answered from the files.
    CredentialStore store(dir.path(), log);
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(store.set("password", secret));
    EXPECT_TRUE(store.set("other", "x"));
    store.remove("other");
  }
  const auto key = dir.path() / CredentialStore::kKeyFileName;
  const auto sealed = dir.path() / CredentialStore::kSealedFileName;
  EXPECT_EQ(std::filesystem::file_size(key), 32u);
  EXPECT_EQ(modeOf(key), 0600);
  EXPECT_EQ(modeOf(sealed), 0600);
  EXPECT_EQ(allFiles(dir.path()).find(secret), std::string::npos);
  EXPECT_EQ(fileBytes(sealed).find("password"), std::string::npos) << "key names are sealed too";

  CredentialStore again(dir.path(), log);
  EXPECT_EQ(again.get("password"), secret);
  EXPECT_FALSE(again.has("other"));
  // The sink was attached before the first store was built and both stores share the log, so lines
  // from either one are checked.
  for (const auto& line : lines.texts()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(CredentialStoreTest, EveryRewriteUsesAFreshNonce) {
  testing::TempDir dir;
  Log log;
  CredentialStore store(dir.path(), log);
  store.set("password", "same");
  const std::string first = fileBytes(dir.path() / CredentialStore::kSealedFileName);
  // Key and value are unchanged, so only a new nonce can alter the sealed bytes. A set that
  // skipped writing an equal value would fail here too.
  store.set("password", "same");
  EXPECT_NE(fileBytes(dir.path() / CredentialStore::kSealedFileName), first);
}

TEST(CredentialStoreTest, AnyByteStringRoundTrips) {
  testing::TempDir dir;
  Log log;
  // The explicit length of 8 keeps the bytes after the embedded zero; without it the string would
  // end after its first two bytes.
  const std::string odd("\xff\xfe\0zz\n\"'", 8);
  {
    CredentialStore store(dir.path(), log);
    store.set("bytes", odd);
    store.set("", "empty key");
    store.set("empty value", "");
  }
  CredentialStore again(dir.path(), log);
  EXPECT_EQ(again.get("bytes"), odd);
  EXPECT_EQ(again.get(""), "empty key");
  EXPECT_EQ(again.get("empty value"), "");
}

// Each way the files can go wrong ends with an empty, working store and a log line.
TEST(CredentialStoreTest, DamagedOrOrphanedFilesAreSetAsideNotFatal) {
  struct Case {
    const char* name;
    void (*spoil)(const std::filesystem::path& dir);
  };
  const Case cases[] = {
      {"flipped byte in the sealed file",
       [](const std::filesystem::path& dir) {
         const auto file = dir / CredentialStore::kSealedFileName;
         std::string content = fileBytes(file);
         // Flipping one bit leaves the file's length as it was, so the damage shows only when the
         // content is checked.
         content[content.size() - 3] ^= 0x40;
         std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
       }},
      {"truncated sealed file",
       [](const std::filesystem::path& dir) {
         std::ofstream(dir / CredentialStore::kSealedFileName, std::ios::binary | std::ios::trunc) << "TDCS1abc";
       }},
      {"key file gone", [](const std::filesystem::path& dir) { std::filesystem::remove(dir / CredentialStore::kKeyFileName); }},
      {"key file of the wrong size",
       [](const std::filesystem::path& dir) {
         std::ofstream(dir / CredentialStore::kKeyFileName, std::ios::binary | std::ios::trunc) << "short";
       }},
      {"another installation's key",
       [](const std::filesystem::path& dir) {
         // This key has the right length of 32, unlike the 5 bytes of "short", so the mismatch
         // shows only when it is tried on the sealed file.
         std::ofstream(dir / CredentialStore::kKeyFileName, std::ios::binary | std::ios::trunc) << std::string(32, 'k');
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    Log log;
    MemoryLogSink lines(log);
    { CredentialStore(dir.path(), log).set("password", "secret-1"); }
    c.spoil(dir.path());
    CredentialStore store(dir.path(), log);
    EXPECT_FALSE(store.has("password"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / (std::string(CredentialStore::kSealedFileName) + ".bad")));
    EXPECT_FALSE(lines.lines().empty());
    // The same instance that met the damage must accept a new value, and a third store must read
    // it back, so the key and the sealed file on disk have to match again.
    ASSERT_TRUE(store.set("password", "secret-2"));
    CredentialStore after(dir.path(), log);
    EXPECT_EQ(after.get("password"), "secret-2");
  }
}

TEST(CredentialStoreTest, AKeyReadableByOthersIsNarrowedToItsOwner) {
  testing::TempDir dir;
  Log log;
  { CredentialStore(dir.path(), log).set("password", "p"); }
  const auto key = dir.path() / CredentialStore::kKeyFileName;
  ::chmod(key.c_str(), 0644);
  CredentialStore store(dir.path(), log);
  EXPECT_EQ(modeOf(key), 0600);
  // The value still opens, so the key was kept and only its mode changed; a replacement key would
  // have lost the password.
  EXPECT_EQ(store.get("password"), "p");
}

TEST(CredentialStoreTest, IsOnePerAppBoundToItsDataFolder) {
  testing::TempDir dirA, dirB;
  App a{App::Options{.dataDir = dirA.path()}};
  App b{App::Options{.dataDir = dirB.path()}};
  App memory{App::Options{}};
  CredentialStore::of(a).set("password", "from-a");
  EXPECT_EQ(&CredentialStore::of(a), &CredentialStore::of(a));
  EXPECT_FALSE(CredentialStore::of(b).has("password"));
  EXPECT_TRUE(std::filesystem::exists(dirA.path() / CredentialStore::kSealedFileName));
  // Asking b for a password above must not create a sealed file in its folder.
  EXPECT_FALSE(std::filesystem::exists(dirB.path() / CredentialStore::kSealedFileName));

  CredentialStore::of(memory).set("password", "in-memory");
  EXPECT_FALSE(CredentialStore::of(memory).persistent());
  EXPECT_EQ(CredentialStore::of(memory).get("password"), "in-memory");
}

}  // namespace
}  // namespace td
