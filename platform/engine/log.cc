/*
 * Passes each log line to the registered sinks, and keeps lines in memory for later queries. A
 * line enters through logInfo or logError, goes to the current App's Log, or to stderr when there
 * is none, and from there to the sinks in the order they were added. Log and MemoryLogSink each
 * guard their own state with their own mutex, since lines can arrive from several threads.
 */
#include "platform/engine/log.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/app.h"

namespace td {

void Log::write(LogLevel level, std::string_view line) {
  // The sinks are copied under the lock and called after it is released, so a sink may itself log
  // or add or remove sinks; with the non-recursive mutex still held, that would deadlock.
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, sink] : sinks_) sinks.push_back(sink);
  }
  for (auto& sink : sinks) sink(level, line);
}

int Log::addSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sinks_.emplace_back(nextId_, std::move(sink));
  return nextId_++;
}

void Log::removeSink(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](auto& s) { return s.first == id; });
}

MemoryLogSink::MemoryLogSink(Log& log) : log_(log) {
  id_ = log_.addSink([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
  });
}

MemoryLogSink::~MemoryLogSink() { log_.removeSink(id_); }

std::vector<MemoryLogSink::Line> MemoryLogSink::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> MemoryLogSink::texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& l : lines_) out.push_back(l.text);
  return out;
}

// Takes no lock here because count takes it; locking twice on one thread would deadlock.
bool MemoryLogSink::contains(std::string_view exactLine) const { return count(exactLine) > 0; }

bool MemoryLogSink::containsPrefix(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](auto& l) { return l.text.starts_with(prefix); });
}

int MemoryLogSink::count(std::string_view exactLine) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](auto& l) { return l.text == exactLine; }));
}

void MemoryLogSink::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void logInfo(std::string_view line) {
  if (App* app = App::currentOrNull()) {
    app->log().info(line);
  } else {
    // A string_view need not end in a null byte, so the length is passed explicitly.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

void logError(std::string_view line) {
  if (App* app = App::currentOrNull()) {
    app->log().error(line);
  } else {
    std::fprintf(stderr, "ERROR %.*s\n", static_cast<int>(line.size()), line.data());
  }
}

}  // namespace td
