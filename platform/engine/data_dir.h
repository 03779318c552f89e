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

// A new empty folder under the system's temporary directory, named `prefix` and six random characters
// (mkdtemp: never a folder that exists, so programs and tests running at once never share one). Throws
// std::runtime_error when none can be made. Removing it is the caller's.
std::filesystem::path makeTempFolder(const std::string& prefix);

// A folder made by makeTempFolder, removed with everything in it when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix) : path_(makeTempFolder(prefix)) {}
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace td
