// Callback shapes shared by the client-side service interfaces, and the answer every interface method gives
// when a binding does not implement it: an error posted to the calling App (never a call from inside the
// request, so callers see every answer between frames, as from a real service).
#pragma once

#include <functional>
#include <string>

#include "contract/service_result.h"

namespace td {

using ErrorCallback = std::function<void(const ServiceError&)>;
using DoneCallback = std::function<void()>;
template <class T>
using ResultCallback = std::function<void(const T&)>;

// Posts `onError` with NotConfigured "<operation> is not available" to the current App (or calls it at once
// when no App is current).
void answerNotAvailable(const char* operation, const ErrorCallback& onError);

}  // namespace td
