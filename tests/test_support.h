// Helpers shared by the test programs: the frame step, fresh temporary data folders, files' bytes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/data_dir.h"

namespace td::testing {

// One frame of a device at 60 frames a second: the step the tests tick their Apps by.
inline constexpr double kFrame = 1.0 / 60;

// A new empty folder under the system's temporary directory (made by mkdtemp, so two tests running at once
// never share one), removed with everything in it when the object goes.
class TempDir : public TempFolder {
 public:
  TempDir() : TempFolder("tumbledash-test-") {}
};

// True when the file system of `dir` can allocate space ahead of a file's end (fallocate with
// FALLOC_FL_KEEP_SIZE; ext4 and tmpfs can).
inline bool canAllocateAhead(const std::filesystem::path& dir) {
  const std::string probe = (dir / "allocate-ahead-probe").string();
  const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const bool ok = fd >= 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 4096) == 0;
  if (fd >= 0) ::close(fd);
  ::unlink(probe.c_str());
  return ok;
}

// Every byte of the file at `path` (empty when it cannot be read).
inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes the file system has allocated to the file at `path` (-1 when there is none): beyond its size
// where space was allocated ahead.
inline int64_t allocatedBytes(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_blocks) * 512 : -1;
}

}  // namespace td::testing
