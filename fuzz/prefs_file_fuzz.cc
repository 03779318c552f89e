// prefs.json (and its copy prefs.json.bak) as a damaged disk or another program may leave them: the store
// always opens; what it holds is written back and read again unchanged; a text that is not UTF-8 is refused.
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_input.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  td::fuzz::FuzzInput in(data, size);
  const auto& folder = td::fuzz::emptyScratchFolder();
  const bool withCopy = in.flag();
  const std::string copy = withCopy ? in.text(200) : "";
  const std::string key = in.text(12);
  const std::string value = in.text(24);
  td::fuzz::writeFile(folder / "prefs.json", in.rest());
  if (withCopy) td::fuzz::writeFile(folder / "prefs.json.bak", copy);

  td::Log log;
  td::Prefs prefs(folder, log);
  prefs.SetString(key, value);  // refused when not UTF-8
  prefs.SetInt("EnableSounds", 7);
  td::Prefs again(folder, log);
  FUZZ_CHECK(again.GetInt("EnableSounds", 0) == 7);
  FUZZ_CHECK(again.HasKey(key) == prefs.HasKey(key));
  if (prefs.HasKey(key) && key != "EnableSounds") FUZZ_CHECK(again.GetString(key, "?") == prefs.GetString(key, "?"));
  return 0;
}
