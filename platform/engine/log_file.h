// Where a running program's log lines go besides the in-memory sinks of tests: a size-bounded, rotated log
// file in the data folder (every line) and the console (stderr: only errors, or every line when asked).
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/engine/log.h"

namespace td {

// A log line as it is written to the console and to the file: "[name] text", errors prefixed "ERROR ".
std::string formatLogLine(LogLevel level, std::string_view name, std::string_view text);

// How large a LogFile grows and how many rotated files stay beside it: 4 MiB, tumbledash.log.1 ... .3.
struct LogFileLimits {
  size_t maxBytes = 4u << 20;
  int keep = 3;  // rotated files kept beside the current one
};

// An append-only log file that never grows past `maxBytes`: before a line would cross the bound the file is
// renamed to FILE.1 (FILE.1 to FILE.2 ... up to FILE.keep, the oldest dropped) and a new FILE is started.
// So the folder holds at most (keep + 1) * maxBytes of log. A line longer than the bound is cut to it. The
// file is made 0600 (lines may name accounts). When the file cannot be opened or written, that is said once
// on stderr and the lines it misses are dropped; the program goes on.
// Thread-safe: lines come from the frame thread and from service I/O threads.
class LogFile {
 public:
  using Limits = LogFileLimits;

  explicit LogFile(std::filesystem::path file, Limits limits = {});
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends `line` and a newline.
  void write(std::string_view line);
  const std::filesystem::path& path() const { return file_; }

 private:
  void open();
  void rotate();
  void complain(const char* what);  // "opened" or "written"

  std::mutex mutex_;
  const std::filesystem::path file_;
  const Limits limits_;
  int fd_ = -1;
  size_t size_ = 0;
  bool complained_ = false;
};

// Sends every line of `log` to `file`; the sink keeps the file open as long as it is registered.
int addLogFileSink(Log& log, std::shared_ptr<LogFile> file, std::string name);

// Sends the lines of `log` to `out` (stderr for programs): errors only, or every line.
enum class ConsoleLog { Nothing, Errors, Everything };
int addConsoleSink(Log& log, ConsoleLog which, std::FILE* out, std::string name);

}  // namespace td
