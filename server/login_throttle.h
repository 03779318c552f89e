// Slows down repeated failed logins per identifier (an e-mail address): after `freeFailures` failures in a
// row each further failure blocks the identifier for a delay that doubles, up to `maxDelayMs`. While blocked,
// attempts are refused before the password is even checked, so guessing costs time whatever the attacker's
// speed. A success clears the identifier; a quiet `forgetAfterMs` forgets it. Memory is bounded.
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/service_clock.h"

namespace td {

struct LoginThrottleSettings {
  int freeFailures = 3;                    // failures in a row that cost nothing
  int64_t baseDelayMs = 1000;              // block after the first failure beyond the free ones
  int64_t maxDelayMs = 15 * 60 * 1000;     // the doubling stops here
  int64_t forgetAfterMs = 30 * 60 * 1000;  // an identifier quiet for this long starts afresh
  std::size_t maxTracked = 100000;         // identifiers remembered at once
};

class LoginThrottle {
 public:
  LoginThrottle(const ServiceClock& clock, LoginThrottleSettings settings);

  // Milliseconds until `key` may try again; 0 when it may try now.
  int64_t waitMillis(std::string_view key);
  void recordFailure(std::string_view key);
  void recordSuccess(std::string_view key);

 private:
  struct Entry {
    int failures = 0;
    int64_t lastFailureMs = 0;
    int64_t blockedUntilMs = 0;
  };
  void prune(int64_t now);

  const ServiceClock& clock_;
  LoginThrottleSettings settings_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace td
