/*
 * Gives an operation without an implementation its one failure answer, NotConfigured.
 */
#include "platform/services/service_callbacks.h"

#include "platform/engine/app.h"

namespace td {

void answerNotAvailable(const char* operation, const ErrorCallback& onError) {
  if (!onError) return;
  ServiceError error{ServiceErrorCode::NotConfigured, std::string(operation) + " is not available", ""};
  if (App* app = App::currentOrNull()) {
    // Captures copies, since the post may run after this function has returned.
    app->post([onError, error] { onError(error); });
  } else {
    onError(error);
  }
}

}  // namespace td
