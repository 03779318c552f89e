// tumbledash.json as the operator (or a damaged disk) leaves it: the settings always load, any problem is a
// log line, and the chat application follows the room application unless the file names its own. (An empty
// text is taken as given: "server": "" means the embedded services.)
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
  // A chat application id that no source sets follows the room application's.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find("PhotonChatID") == std::string_view::npos) FUZZ_CHECK(s.ChatServiceAppId == s.RoomServiceAppId);
  return 0;
}
