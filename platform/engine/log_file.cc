#include "platform/engine/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace td {

std::string formatLogLine(LogLevel level, std::string_view name, std::string_view text) {
  std::string out;
  out.reserve(text.size() + name.size() + 9);
  if (level == LogLevel::Error) out += "ERROR ";
  out += '[';
  out += name;
  out += "] ";
  out += text;
  return out;
}

namespace {

LogFile::Limits sane(LogFile::Limits limits) {
  limits.maxBytes = std::max<size_t>(limits.maxBytes, 2);  // room for one character and its newline
  limits.keep = std::max(limits.keep, 0);
  return limits;
}

}  // namespace

LogFile::LogFile(std::filesystem::path file, Limits limits) : file_(std::move(file)), limits_(sane(limits)) {
  std::lock_guard lock(mutex_);
  open();
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LogFile::open() {
  // Not through a symbolic link: the lines would land wherever it points.
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    complain("opened");
    return;
  }
  ::fchmod(fd_, 0600);  // a file left by an older version may be wider
  struct stat st {};
  size_ = ::fstat(fd_, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
  // A file already past the bound (a bound made smaller) starts the next one.
  if (size_ > limits_.maxBytes) rotate();
}

void LogFile::rotate() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::error_code ec;
  auto numbered = [&](int n) { return std::filesystem::path(file_.string() + "." + std::to_string(n)); };
  if (limits_.keep > 0) {
    std::filesystem::remove(numbered(limits_.keep), ec);
    for (int n = limits_.keep - 1; n >= 1; --n)
      if (std::filesystem::exists(numbered(n), ec)) std::filesystem::rename(numbered(n), numbered(n + 1), ec);
    std::filesystem::rename(file_, numbered(1), ec);
  }
  // Truncated: with nothing kept, or when the file could not be moved aside, it starts over, so the bound holds.
  size_ = 0;
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) complain("opened");
}

void LogFile::write(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (line.size() + 1 > limits_.maxBytes) line = line.substr(0, limits_.maxBytes - 1);
  if (size_ > 0 && size_ + line.size() + 1 > limits_.maxBytes) rotate();
  if (fd_ < 0) return;
  std::string bytes(line);
  bytes += '\n';
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      complain("written");
      break;
    }
    done += static_cast<size_t>(n);
  }
  size_ += done;
}

void LogFile::complain(const char* what) {
  const int error = errno;
  if (complained_) return;
  complained_ = true;
  std::fprintf(stderr, "ERROR the log file %s could not be %s: %s; its lines are dropped\n", file_.c_str(), what,
               std::strerror(error));
}

int addLogFileSink(Log& log, std::shared_ptr<LogFile> file, std::string name) {
  return log.addSink([file = std::move(file), name = std::move(name)](LogLevel level, std::string_view line) {
    file->write(formatLogLine(level, name, line));
  });
}

int addConsoleSink(Log& log, ConsoleLog which, std::FILE* out, std::string name) {
  return log.addSink([which, out, name = std::move(name)](LogLevel level, std::string_view line) {
    if (which == ConsoleLog::Nothing || (which == ConsoleLog::Errors && level != LogLevel::Error)) return;
    const std::string text = formatLogLine(level, name, line) + '\n';
    std::fwrite(text.data(), 1, text.size(), out);
  });
}

}  // namespace td
