// The server side of the backend operations (contract/backend_operations.h): every row reaches the Backend's
// method of the same name, with the session first for operations that need one. One table serves both
// fronts: the in-process binding hands typed arguments (std::any holding the std::tuple of the argument
// types) and the network front decodes them from the protocol's JSON first.
//
// A login's answer (LoginResult) carries the new session ticket: the front keeps it (the in-process binding,
// or the socket's session on the server) and clears it before anything goes back to the game.
#pragma once

#include <any>
#include <string_view>

#include "contract/backend_operations.h"
#include "contract/service_result.h"
#include "contract/wire_coding.h"

namespace td {

class Backend;

struct BackendDispatchEntry {
  std::string_view name;
  SessionUse session;
  // JSON list of arguments → std::any of the argument tuple. Throws WireError.
  std::any (*decode)(const Json& args);
  // Runs the backend's method; `session` is ignored by operations that need none.
  Result<std::any> (*run)(Backend& backend, std::string_view session, const std::any& args);
  // The answer's JSON.
  Json (*encode)(const std::any& answer);
};

// The entry of the operation called `name`, or null for an unknown one.
const BackendDispatchEntry* findBackendOperation(std::string_view name);

}  // namespace td
