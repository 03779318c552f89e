/*
 * Builds a constant table with one entry per row of TD_BACKEND_OPERATIONS and finds entries by
 * name with a linear search. Per row, entryOf stamps out three captureless lambdas, so they fit
 * the entry's plain function pointers. Arguments pass from decode to run, and the answer from run
 * to encode, inside a std::any whose exact type both sides must share.
 */
#include "server/backend_dispatch.h"

#include <tuple>
#include <type_traits>

#include "server/backend.h"

namespace td {

namespace {

template <auto Method, class A, class... P>
BackendDispatchEntry entryOf(const BackendOperation<A(P...)>& op) {
  using Arguments = std::tuple<P...>;
  // Worked out at compile time by trying the method with a leading session; a row matching neither
  // form stops the build.
  constexpr bool takesSession = std::is_invocable_v<decltype(Method), Backend&, std::string_view, const P&...>;
  static_assert(takesSession || std::is_invocable_v<decltype(Method), Backend&, const P&...>,
                "the backend's method does not take the operation's arguments");
  BackendDispatchEntry e;
  e.name = op.name;
  e.session = op.session;
  e.decode = [](const Json& args) -> std::any { return argumentsFromWire<P...>(args); };
  e.run = [](Backend& backend, std::string_view session, const std::any& args) -> Result<std::any> {
    // The pointer form of any_cast yields null instead of throwing, so an empty any or a tuple of
    // other types becomes InvalidRequest.
    const Arguments* a = std::any_cast<Arguments>(&args);
    if (!a) return serviceError(ServiceErrorCode::InvalidRequest, "wrong arguments");
    Result<A> result = std::apply(
        [&](const P&... given) -> Result<A> {
          if constexpr (takesSession) return (backend.*Method)(session, given...);
          else return (backend.*Method)(given...);
        },
        *a);
    if (!result.ok()) return result.error();
    return std::any(std::move(result.value()));
  };
  e.encode = [](const std::any& answer) -> Json {
    const A* value = std::any_cast<A>(&answer);
    return value ? toWire(*value) : Json(nullptr);
  };
  return e;
}

const BackendDispatchEntry kEntries[] = {
#define TD_BACKEND_DISPATCH_ENTRY(name, ...) entryOf<&Backend::name>(backend_ops::name),
    TD_BACKEND_OPERATIONS(TD_BACKEND_DISPATCH_ENTRY)
#undef TD_BACKEND_DISPATCH_ENTRY
};

}  // namespace

const BackendDispatchEntry* findBackendOperation(std::string_view name) {
  for (const BackendDispatchEntry& e : kEntries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace td
