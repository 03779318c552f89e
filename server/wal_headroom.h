// Space allocated ahead of the end of SQLite's WAL file, so that the WAL grows into blocks that exist.
//
// On ext4 (delayed allocation) a write that grows a file reserves its new blocks under the file's block-map
// lock, and an fsync of the same file holds that lock while it allocates the blocks of everything written
// since the previous one. The store's request thread appends to the WAL while the checkpointer fsyncs it, so
// an append waited for that allocation: 10 to 80 ms at 20k writes/s, with almost no CPU spent. Blocks
// allocated ahead with fallocate(FALLOC_FL_KEEP_SIZE) are mapped already; an append only fills them. The
// file's size, which is all SQLite reads of it besides its frames, does not change, nor does any byte in it.
//
// Not thread-safe: the checkpointer thread owns it.
#pragma once

#include <cstdint>
#include <string>

namespace td {

class WalHeadroom {
 public:
  static constexpr int64_t kMinAhead = int64_t{8} << 20;   // allocated beyond the file's end at least (an idle store)
  static constexpr int64_t kMaxAhead = int64_t{1} << 30;   // and at most, however fast the file grew
  static constexpr int64_t kStep = int64_t{32} << 20;      // per fallocate call: the file is locked during each

  explicit WalHeadroom(std::string path);
  ~WalHeadroom();
  WalHeadroom(const WalHeadroom&) = delete;
  WalHeadroom& operator=(const WalHeadroom&) = delete;

  // Allocates up to the file's end plus twice its growth since the last call (kMinAhead..kMaxAhead). Does
  // nothing while the file is missing; stops trying on a file system that cannot allocate ahead.
  void keep();

  // Where the space allocated by this object ends (0 before any); for the tests and the operator.
  int64_t allocatedEnd() const { return allocatedEnd_; }

 private:
  bool open();

  std::string path_;
  int fd_ = -1;
  bool unsupported_ = false;
  int64_t lastSize_ = -1;
  int64_t allocatedEnd_ = 0;
};

}  // namespace td
