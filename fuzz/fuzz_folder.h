// A scratch data folder for the harnesses that read files: made once per process under the system's temp
// folder and removed at exit. Each input empties it first, so one input never sees another's files.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/engine/data_dir.h"

namespace td::fuzz {

// Removed when the process ends (a static's destructor, so it runs while the path still exists).
inline const std::filesystem::path& scratchFolder() {
  static const TempFolder folder("td-fuzz-");
  return folder.path();
}

// The scratch folder, emptied.
inline const std::filesystem::path& emptyScratchFolder() {
  const auto& folder = scratchFolder();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(e.path(), ec);
  return folder;
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace td::fuzz
