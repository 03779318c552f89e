// Checks applied to every text a client hands to the hosted services (names, keys, values, messages), so that
// bad input ends at the entry with a clear error instead of reaching storage or other players.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "contract/service_result.h"

namespace td {

bool isValidUtf8(std::string_view text);

// True when the text holds a C0 control character or DEL (tab, new line and the like included).
bool hasControlCharacters(std::string_view text);

// nullopt when `value` is valid UTF-8 of minBytes..maxBytes bytes (and, unless allowControl, without control
// characters); otherwise an InvalidRequest error naming `what` and the bound. The value itself is never
// copied into the error: it may be a secret.
std::optional<ServiceError> checkText(std::string_view what, std::string_view value, std::size_t minBytes,
                                      std::size_t maxBytes, bool allowControl = false);

}  // namespace td
