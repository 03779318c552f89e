/*
 * Runs backend calls against the hosted backend in this process. invoke() looks the operation up
 * by name, carries it over the simulated link, runs it with the session kept here and sends the
 * result back the same way. An operation without a table entry goes to the base class.
 */
#include "platform/services/in_process_backend_service.h"

#include "platform/engine/app.h"
#include "server/backend_dispatch.h"

namespace td {

InProcessBackendService::InProcessBackendService(std::shared_ptr<HostedServices> services, LinkSimulation link)
    : services_(std::move(services)), link_(link, 2) {}

InProcessBackendService::~InProcessBackendService() = default;

void InProcessBackendService::invoke(std::shared_ptr<BackendCall> call) {
  App* app = App::currentOrNull();
  if (!app) return call->fail(ServiceError{ServiceErrorCode::InvalidRequest, "No App is running this request", ""});
  const BackendDispatchEntry* entry = findBackendOperation(call->name());
  if (!entry) return BackendService::invoke(std::move(call));
  std::weak_ptr<char> alive = alive_;
  link_.toService(*app, [this, app, alive, entry, call = std::move(call)] {
    // The binding may have gone while the request was on its way, and then services_ and session_
    // must not be touched.
    if (alive.expired()) return;
    Result<std::any> result = entry->run(services_->backend(), session_, call->argumentsAny());
    // A login keeps the session for the following requests (which reach the backend after it, in call
    // order) and hands the game the result without it.
    if (result.ok() && entry->session == SessionUse::Opens) {
      if (auto* login = std::any_cast<LoginResult>(&result.value())) {
        session_ = login->sessionTicket;
        login->sessionTicket.clear();
      }
    }
    // A failed request to end the session leaves it in use.
    if (result.ok() && entry->session == SessionUse::Ends) session_.clear();
    link_.toClient(*app, [alive, call, result = std::move(result)] {
      if (!alive.expired()) call->answerAny(result);
    });
  });
}

}  // namespace td
