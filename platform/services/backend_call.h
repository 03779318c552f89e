// BackendCall: one backend call in flight — the operation (contract/backend_operations.h), its arguments and
// the caller's two callbacks — behind a face that bindings handle without knowing which operation it is:
//  - the in-process binding passes the arguments and the answer as std::any (a std::tuple of the argument
//    types, and the answer type) to the server's dispatch table;
//  - the network binding sends argumentsToWire() and hands the answer's JSON to answerFromWire().
// Exactly one of the callbacks runs, once, on whatever thread calls an answer method: bindings call them on
// the calling App's thread, between frames. Test doubles read typed arguments with argumentsOf(op).
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "contract/backend_operations.h"
#include "contract/service_result.h"
#include "contract/wire_coding.h"
#include "platform/services/service_callbacks.h"

namespace td {

// The success callback of an operation: no value for Done.
template <class A>
using AnswerCallback = std::conditional_t<std::is_same_v<A, Done>, DoneCallback, ResultCallback<A>>;

template <class A, class... P>
class TypedBackendCall;

class BackendCall {
 public:
  virtual ~BackendCall() = default;
  std::string_view name() const { return name_; }
  SessionUse session() const { return session_; }

  // --- Binding-neutral faces ---
  virtual std::any argumentsAny() const = 0;
  // `answer` holds a value of the operation's answer type (std::monostate for Done).
  virtual void answerAny(const Result<std::any>& answer) = 0;
  virtual Json argumentsWire() const = 0;
  // The JSON of a successful answer; a malformed one ends the call with an InvalidRequest error.
  virtual void answerFromWire(const Json& value) = 0;
  virtual void fail(const ServiceError& error) = 0;

  // --- Typed faces ---
  // The arguments when this call is of operation `op`, else null.
  template <class A, class... P>
  const std::tuple<P...>* argumentsOf(const BackendOperation<A(P...)>& op) const {
    auto* typed = dynamic_cast<const TypedBackendCall<A, P...>*>(this);
    return typed && name_ == op.name ? &typed->arguments() : nullptr;
  }
  // Answers a call of operation `op` (a call of another operation is failed instead).
  template <class A, class... P>
  void answer(const BackendOperation<A(P...)>& op, const std::type_identity_t<Result<A>>& result) {
    auto* typed = dynamic_cast<TypedBackendCall<A, P...>*>(this);
    if (!typed || name_ != op.name) return fail(ServiceError{ServiceErrorCode::InvalidRequest, "wrong answer", ""});
    typed->answerTyped(result);
  }

 protected:
  BackendCall(std::string_view name, SessionUse session) : name_(name), session_(session) {}

 private:
  std::string_view name_;
  SessionUse session_;
};

template <class A, class... P>
class TypedBackendCall final : public BackendCall {
 public:
  TypedBackendCall(const BackendOperation<A(P...)>& op, std::tuple<P...> arguments, AnswerCallback<A> onSuccess,
                   ErrorCallback onError, std::function<void(const A&)> observe = {})
      : BackendCall(op.name, op.session),
        arguments_(std::move(arguments)),
        onSuccess_(std::move(onSuccess)),
        onError_(std::move(onError)),
        observe_(std::move(observe)) {}

  const std::tuple<P...>& arguments() const { return arguments_; }

  std::any argumentsAny() const override { return arguments_; }
  void answerAny(const Result<std::any>& answer) override {
    if (!answer.ok()) return fail(answer.error());
    const A* value = std::any_cast<A>(&answer.value());
    if (!value) return fail(ServiceError{ServiceErrorCode::InvalidRequest, "wrong answer type", std::string(name())});
    succeed(*value);
  }
  Json argumentsWire() const override {
    return std::apply([](const P&... a) { return argumentsToWire(a...); }, arguments_);
  }
  void answerFromWire(const Json& value) override {
    A decoded{};
    try {
      fromWire(value, decoded, "answer");
    } catch (const WireError& e) {
      return fail(ServiceError{ServiceErrorCode::InvalidRequest, "malformed answer", e.what()});
    }
    succeed(decoded);
  }
  void fail(const ServiceError& error) override {
    if (done_) return;
    done_ = true;
    if (onError_) onError_(error);
  }
  void answerTyped(const Result<A>& result) {
    if (result.ok()) succeed(result.value());
    else fail(result.error());
  }

 private:
  void succeed(const A& value) {
    if (done_) return;
    done_ = true;
    if (observe_) observe_(value);
    if constexpr (std::is_same_v<A, Done>) {
      if (onSuccess_) onSuccess_();
    } else {
      if (onSuccess_) onSuccess_(value);
    }
  }

  std::tuple<P...> arguments_;
  AnswerCallback<A> onSuccess_;
  ErrorCallback onError_;
  std::function<void(const A&)> observe_;  // the service's own bookkeeping (the logged-in player), first
  bool done_ = false;
};

}  // namespace td
