#include "server/wal_headroom.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace td {

WalHeadroom::WalHeadroom(std::string path) : path_(std::move(path)) {}

WalHeadroom::~WalHeadroom() {
  if (fd_ >= 0) ::close(fd_);
}

// SQLite makes the file and may replace it (a new one after the last connection closed): a file of another
// inode at the path is opened anew. The WAL holds no POSIX lock of SQLite's, so a second descriptor of it,
// and its closing, cannot drop one.
bool WalHeadroom::open() {
  struct stat atPath {};
  if (::stat(path_.c_str(), &atPath) != 0) return false;
  if (fd_ >= 0) {
    struct stat held {};
    if (::fstat(fd_, &held) == 0 && held.st_ino == atPath.st_ino && held.st_dev == atPath.st_dev) return true;
    ::close(fd_);
    fd_ = -1;
    lastSize_ = -1;
    allocatedEnd_ = 0;
  }
  fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  return fd_ >= 0;
}

void WalHeadroom::keep() {
  if (unsupported_ || !open()) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return;
  const int64_t size = st.st_size;
  if (size < lastSize_) allocatedEnd_ = std::min(allocatedEnd_, size);  // truncated: the space beyond is freed
  const int64_t grew = lastSize_ < 0 ? 0 : std::max<int64_t>(0, size - lastSize_);
  lastSize_ = size;
  const int64_t want = size + std::clamp(2 * grew, kMinAhead, kMaxAhead);
  for (int64_t from = std::max(allocatedEnd_, size); from < want;) {
    const int64_t length = std::min(kStep, want - from);
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, from, length) != 0) {
      // Not on this file system: the WAL grows as SQLite makes it. Out of space: the next turn tries again.
      if (errno == EOPNOTSUPP || errno == ENOSYS) unsupported_ = true;
      return;
    }
    from += length;
    allocatedEnd_ = from;
  }
}

}  // namespace td
