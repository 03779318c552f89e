// tumbledash.json as the operator (or a damaged disk) leaves it: the settings always load, any problem is a
// log line, and a field the file could not set keeps a usable value.
#include <cstdint>

#include "core/game_settings.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "platform/engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& folder = td::fuzz::emptyScratchFolder();
  td::fuzz::writeFile(folder / td::GameSettings::kFileName,
                      std::string_view(reinterpret_cast<const char*>(data), size));
  td::Log log;
  const td::GameSettings s = td::GameSettings::load(folder, &log, [](const char*) -> const char* { return nullptr; });
  FUZZ_CHECK(!s.BackendTitleId.empty());
  FUZZ_CHECK(!s.RoomServiceAppId.empty());
  FUZZ_CHECK(!s.ChatServiceAppId.empty());
  return 0;
}
