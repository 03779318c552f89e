/*
 * Replaces a file through raw POSIX calls; the data is flushed before the rename, so the target's
 * name does not come to point at half-written content.
 */
#include "platform/engine/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace td {

bool writeFileAtomically(const std::filesystem::path& file, std::string_view content, std::string* error,
                         int mode) {
  auto fail = [&](const char* step) {
    if (error) *error = std::string(step) + " " + file.string() + ": " + std::strerror(errno);
    return false;
  };
  // The result in ec is not checked, because a folder that could not be made shows up as a failing
  // open below.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::string tmp = file.string() + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail("open");
  size_t done = 0;
  while (done < content.size()) {
    // A write may take fewer bytes than offered: if 4 of 10 go through, the next round starts at
    // offset 4 with 6 left.
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return fail("write");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("fsync");
  }
  ::close(fd);
  if (::rename(tmp.c_str(), file.c_str()) != 0) return fail("rename");
  int dir = ::open(file.has_parent_path() ? file.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace td
