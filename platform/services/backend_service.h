// BackendService: the game backend as the game calls it — accounts, the player's data record, statistics
// and leaderboards, friends and the room-service token. The operations and their signatures are declared once,
// in contract/backend_operations.h; every one of them is a call here of the same name:
//
//   backend.getUserData(playerId, onSuccess, onError);   // arguments in table order, then the two callbacks
//
// Exactly one callback runs later, on the calling App's thread between frames. Errors carry a message and
// details (ServiceError), which callers log or show. Logins (and sendRecoveryEmail) take the title first;
// an empty title means the one given to setTitleId.
//
// A binding keeps the session of the last successful login and acts for it in every later call; the
// LoginResult handed to the game never contains it (sessionTicket is empty), so it cannot end up in a log.
//
// A binding overrides invoke(), the one path every call takes; the default answers "<operation> is not
// available". Bindings: InProcessBackendService (the backend in this process), NetworkBackendService (over
// the network to tumbledash-server). Test doubles override invoke() and read BackendCall::argumentsOf(op).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "contract/backend_operations.h"
#include "platform/services/backend_call.h"
#include "platform/services/service_callbacks.h"

namespace td {

class BackendService;

// The call of one operation as a member of BackendService: backend.getUserData(playerId, onSuccess, onError).
template <class Signature>
class BackendCaller;
template <class A, class... P>
class BackendCaller<A(P...)> {
 public:
  BackendCaller(BackendService& service, const BackendOperation<A(P...)>& op) : service_(service), op_(op) {}
  void operator()(P... arguments, AnswerCallback<A> onSuccess, ErrorCallback onError) const;

 private:
  BackendService& service_;
  const BackendOperation<A(P...)>& op_;
};

class BackendService {
 public:
  BackendService() = default;
  virtual ~BackendService() = default;
  BackendService(const BackendService&) = delete;
  BackendService& operator=(const BackendService&) = delete;

  virtual void setTitleId(const std::string& titleId) { titleId_ = titleId; }
  const std::string& titleId() const { return titleId_; }

  // The player id of the last successful login; empty before.
  const std::string& loggedInPlayerId() const { return playerId_; }

  // How the session signs in again when the binding's connection to the backend was lost and a new one
  // starts without a session: `signIn` makes one login call (the same sign-in the session made) and returns
  // true, or returns false when it has nothing to sign in with. Called on the App that set it; null clears
  // it. Only a binding whose session lives on a connection uses it (the network binding); the default keeps
  // nothing, as a session in this process is never lost.
  virtual void setSignInAgain(std::function<bool()> signIn) { (void)signIn; }

  // Calls operation `op`; exactly one of the callbacks runs later.
  template <class A, class... P>
  void call(const BackendOperation<A(P...)>& op, std::tuple<P...> arguments, AnswerCallback<A> onSuccess,
            ErrorCallback onError) {
    // (The void only keeps the first type defined for an operation without arguments.)
    if constexpr (std::is_same_v<std::tuple_element_t<0, std::tuple<P..., void>>, std::string>) {
      // Logins and the recovery mail name the title first; empty means the configured one.
      if (!needsSession(op.session) && std::get<0>(arguments).empty()) std::get<0>(arguments) = titleId_;
    }
    std::function<void(const A&)> observe;
    if constexpr (std::is_same_v<A, LoginResult>) observe = [this](const LoginResult& r) { playerId_ = r.playerId; };
    invoke(std::make_shared<TypedBackendCall<A, P...>>(op, std::move(arguments), std::move(onSuccess),
                                                      std::move(onError), std::move(observe)));
  }

  // One member per operation of the table, called like a method.
#define TD_BACKEND_SERVICE_CALLER(name, session, Answer, ...) \
  const BackendCaller<Answer(__VA_ARGS__)> name{*this, backend_ops::name};
  TD_BACKEND_OPERATIONS(TD_BACKEND_SERVICE_CALLER)
#undef TD_BACKEND_SERVICE_CALLER

  // The binding's path to the backend, which every call takes (a decorator forwards it to another
  // binding). Default: "<operation> is not available", posted to the current App.
  virtual void invoke(std::shared_ptr<BackendCall> call);

 private:
  std::string titleId_;
  std::string playerId_;
};

template <class A, class... P>
void BackendCaller<A(P...)>::operator()(P... arguments, AnswerCallback<A> onSuccess, ErrorCallback onError) const {
  service_.call(op_, std::tuple<P...>(std::move(arguments)...), std::move(onSuccess), std::move(onError));
}

}  // namespace td
