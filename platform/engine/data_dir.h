// Where a program keeps its data: `--data DIR` when given, else $XDG_DATA_HOME/tumbledash, else
// ~/.local/share/tumbledash. The folder is made when missing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace td {

std::filesystem::path defaultDataDir();
// Makes the folder (mode 0700: it holds credentials); returns false with `error` set when it cannot.
bool ensureDataDir(const std::filesystem::path& dir, std::string* error);

}  // namespace td
