// The space kept allocated ahead of the end of the WAL file: there, unchanged in size and bytes, scaled to how
// fast the file grew, and found again on a file that replaced the first.
#include "server/wal_headroom.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "test_support.h"

namespace td {
namespace {

using testing::allocatedBytes;
using testing::canAllocateAhead;
using testing::fileBytes;
using testing::TempDir;

void append(const std::string& path, std::size_t n, char c) { std::ofstream(path, std::ios::app) << std::string(n, c); }

TEST(WalHeadroom, KeepsSpaceAllocatedAheadOfTheFileWithoutChangingIt) {
  TempDir dir;
  if (!canAllocateAhead(dir.path())) GTEST_SKIP() << "the temporary folder's file system cannot allocate ahead";
  const std::string wal = (dir.path() / "store-wal").string();
  WalHeadroom headroom(wal);
  headroom.keep();  // no file yet: nothing to do, nothing made
  EXPECT_EQ(headroom.allocatedEnd(), 0);
  EXPECT_FALSE(std::filesystem::exists(wal));

  append(wal, 10000, 'a');
  const std::string before = fileBytes(wal);
  headroom.keep();
  EXPECT_EQ(fileBytes(wal), before);  // same size, same bytes: SQLite reads the file as it wrote it
  EXPECT_GE(allocatedBytes(wal), 10000 + WalHeadroom::kMinAhead);
  EXPECT_EQ(headroom.allocatedEnd(), 10000 + WalHeadroom::kMinAhead);

  // Grown by more than half the minimum since: twice that growth is allocated ahead.
  const int64_t growth = WalHeadroom::kMinAhead;
  append(wal, static_cast<std::size_t>(growth), 'b');
  headroom.keep();
  EXPECT_EQ(headroom.allocatedEnd(), 10000 + growth + 2 * growth);
  EXPECT_GE(allocatedBytes(wal), headroom.allocatedEnd());

  // A new file at the path (SQLite makes one after the last connection closed): its own space is allocated.
  ASSERT_EQ(::unlink(wal.c_str()), 0);
  append(wal, 100, 'c');
  headroom.keep();
  EXPECT_EQ(fileBytes(wal), std::string(100, 'c'));
  EXPECT_GE(allocatedBytes(wal), 100 + WalHeadroom::kMinAhead);
}

}  // namespace
}  // namespace td
