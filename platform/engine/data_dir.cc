/*
 * Picks the data folder from the environment, creates it privately, and makes temporary folders
 * that TempFolder deletes again.
 */
#include "platform/engine/data_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>

namespace td {

std::filesystem::path defaultDataDir() {
  // An empty variable counts as unset: XDG_DATA_HOME="" falls through to HOME, and an empty HOME
  // to the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "tumbledash";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "tumbledash";
  return std::filesystem::current_path() / "tumbledash-data";
}

bool ensureDataDir(const std::filesystem::path& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "cannot create data folder " + dir.string() + ": " + ec.message();
    return false;
  }
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  return true;
}

std::filesystem::path makeTempFolder(const std::string& prefix) {
  // mkdtemp overwrites the six X in place, so this needs a writable buffer, which afterwards holds
  // the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
  return pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace td
