/*
 * Counts failures in a row for each key and turns them into a blocking time. It refuses nothing
 * itself: the caller asks waitMillis() before an attempt and reports the outcome with
 * recordFailure() or recordSuccess(). Stale entries go when their key is next used or when the
 * table is full.
 */
#include "server/login_throttle.h"

#include <algorithm>

namespace td {

LoginThrottle::LoginThrottle(const ServiceClock& clock, LoginThrottleSettings settings)
    : clock_(clock), settings_(settings) {}

int64_t LoginThrottle::waitMillis(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(std::string(key));
  if (it == entries_.end()) return 0;
  const int64_t now = clock_.nowMillis();
  if (now - it->second.lastFailureMs >= settings_.forgetAfterMs) {
    entries_.erase(it);
    return 0;
  }
  return std::max<int64_t>(0, it->second.blockedUntilMs - now);
}

void LoginThrottle::recordFailure(std::string_view key) {
  std::lock_guard lock(mutex_);
  const int64_t now = clock_.nowMillis();
  if (entries_.size() >= settings_.maxTracked) prune(now);
  Entry& e = entries_[std::string(key)];
  if (e.failures > 0 && now - e.lastFailureMs >= settings_.forgetAfterMs) e = Entry{};
  ++e.failures;
  e.lastFailureMs = now;
  const int beyond = e.failures - settings_.freeFailures;
  if (beyond > 0) {
    int64_t delay = settings_.baseDelayMs;
    // With the default settings the 4th failure blocks for 1000 ms, the 5th for 2000 and the 13th
    // for 512000; the 14th would reach 1024000 and is cut to 900000. Stopping at the maximum also
    // keeps a long run of failures from overflowing delay.
    for (int i = 1; i < beyond && delay < settings_.maxDelayMs; ++i) delay *= 2;
    e.blockedUntilMs = now + std::min(delay, settings_.maxDelayMs);
  }
}

void LoginThrottle::recordSuccess(std::string_view key) {
  std::lock_guard lock(mutex_);
  entries_.erase(std::string(key));
}

void LoginThrottle::prune(int64_t now) {
  std::erase_if(entries_, [&](const auto& kv) {
    return now - kv.second.lastFailureMs >= settings_.forgetAfterMs && kv.second.blockedUntilMs <= now;
  });
  // Still full (a spray of distinct identifiers): forget the ones that are not blocked right now.
  if (entries_.size() >= settings_.maxTracked)
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.blockedUntilMs <= now; });
}

}  // namespace td
