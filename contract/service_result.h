// The outcome of a call into a hosted service (backend, room hub, chat hub): a value or a ServiceError.
// Errors carry a machine-readable code plus the two texts callers show or log: a message and details.
// Neither text ever contains a password, a token or any other secret the caller sent.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace td {

enum class ServiceErrorCode {
  InvalidRequest,      // malformed or out-of-bounds input (too long, empty, bad characters, unknown title)
  NotAuthenticated,    // missing, expired or unknown session or token
  InvalidCredentials,  // wrong e-mail/password pair or refused social token
  TooManyAttempts,     // repeated failed logins: this identifier is slowed down for a while
  NotFound,            // no such account, player, friend or recovery address
  AlreadyExists,       // e-mail, custom id, social id or friend already taken
  Forbidden,           // the session may not do this (e.g. write another player's record)
  LimitExceeded,       // a per-player or per-service bound was reached (keys, friends, statistics)
  NotConfigured,       // the service lacks what the call needs (e.g. no social-token verifier)
  StorageFailure,      // the store failed; nothing was acknowledged
  Unreachable,         // the service could not be reached (no connection, or it was lost before the answer)
};

// The code's name ("NotFound", ...), for log lines that report the error code.
inline const char* serviceErrorCodeName(ServiceErrorCode code) {
  switch (code) {
    case ServiceErrorCode::InvalidRequest: return "InvalidRequest";
    case ServiceErrorCode::NotAuthenticated: return "NotAuthenticated";
    case ServiceErrorCode::InvalidCredentials: return "InvalidCredentials";
    case ServiceErrorCode::TooManyAttempts: return "TooManyAttempts";
    case ServiceErrorCode::NotFound: return "NotFound";
    case ServiceErrorCode::AlreadyExists: return "AlreadyExists";
    case ServiceErrorCode::Forbidden: return "Forbidden";
    case ServiceErrorCode::LimitExceeded: return "LimitExceeded";
    case ServiceErrorCode::NotConfigured: return "NotConfigured";
    case ServiceErrorCode::StorageFailure: return "StorageFailure";
    case ServiceErrorCode::Unreachable: return "Unreachable";
  }
  return "Unknown";
}

struct ServiceError {
  ServiceErrorCode code = ServiceErrorCode::InvalidRequest;
  std::string message;  // short, shown to players or logged
  std::string details;  // more context for logs; may be empty
};

// Result<T> holds either a T or a ServiceError. Result<> (T = std::monostate) is a plain success/failure.
template <class T = std::monostate>
class Result {
 public:
  Result() requires std::is_same_v<T, std::monostate> : v_(std::monostate{}) {}
  Result(T value) : v_(std::move(value)) {}             // NOLINT: implicit on purpose, `return value;`
  Result(ServiceError error) : v_(std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const ServiceError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, ServiceError> v_;
};

inline ServiceError serviceError(ServiceErrorCode code, std::string message, std::string details = {}) {
  return ServiceError{code, std::move(message), std::move(details)};
}

}  // namespace td
