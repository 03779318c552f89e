// Writing a whole file so that a crash leaves either the old or the new content: write a temporary file
// beside it, flush it to disk, rename it over the target and flush the folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace td {

// Returns false and fills `error` when any step fails; the old file is then untouched. `mode` is the
// permission of a newly created file (0600 for secrets).
bool writeFileAtomically(const std::filesystem::path& file, std::string_view content, std::string* error,
                         int mode = 0644);

}  // namespace td
