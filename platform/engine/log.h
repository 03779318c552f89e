// The engine's plain debug log: one text line per call, level normal or error. Each App has its own Log;
// sinks receive every line (the console and a rotated file for play, see log_file.h; MemoryLogSink for tests,
// which assert exact lines).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace td {

enum class LogLevel { Normal, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  void info(std::string_view line) { write(LogLevel::Normal, line); }
  void error(std::string_view line) { write(LogLevel::Error, line); }
  void write(LogLevel level, std::string_view line);

  // Returns an id for removeSink.
  int addSink(Sink sink);
  void removeSink(int id);

 private:
  std::mutex mutex_;  // lines may come from a service I/O thread
  std::vector<std::pair<int, Sink>> sinks_;
  int nextId_ = 1;
};

// Keeps every line in memory, for tests.
class MemoryLogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  explicit MemoryLogSink(Log& log);
  ~MemoryLogSink();
  MemoryLogSink(const MemoryLogSink&) = delete;
  MemoryLogSink& operator=(const MemoryLogSink&) = delete;

  std::vector<Line> lines() const;
  std::vector<std::string> texts() const;
  bool contains(std::string_view exactLine) const;
  bool containsPrefix(std::string_view prefix) const;
  int count(std::string_view exactLine) const;
  void clear();

 private:
  Log& log_;
  int id_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// Writes to the current App's log (or stderr when no App is current).
void logInfo(std::string_view line);
void logError(std::string_view line);

}  // namespace td
