// The time source of the hosted services: milliseconds of wall time, used for expiry of sessions and tokens
// (which must survive a restart, hence wall time) and for the slow-down of failed logins. Tests inject a
// ManualServiceClock so that expiry and throttling are checked without waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace td {

class ServiceClock {
 public:
  virtual ~ServiceClock() = default;
  virtual int64_t nowMillis() const = 0;
};

class SystemServiceClock final : public ServiceClock {
 public:
  int64_t nowMillis() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

// A clock that moves only when told; safe to read from several threads.
class ManualServiceClock final : public ServiceClock {
 public:
  explicit ManualServiceClock(int64_t startMillis = 1'700'000'000'000) : now_(startMillis) {}
  int64_t nowMillis() const override { return now_.load(); }
  void advanceMillis(int64_t ms) { now_ += ms; }
  void setMillis(int64_t ms) { now_ = ms; }

 private:
  std::atomic<int64_t> now_;
};

}  // namespace td
