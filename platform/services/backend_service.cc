/*
 * Answers a call that reaches the base class by failing it with an error.
 */
#include "platform/services/backend_service.h"

namespace td {

void BackendService::invoke(std::shared_ptr<BackendCall> call) {
  const std::string name(call->name());
  answerNotAvailable(name.c_str(), [call](const ServiceError& e) { call->fail(e); });
}

}  // namespace td
