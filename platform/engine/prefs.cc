/*
 * Keeps settings in a map and mirrors them to a JSON file and a backup copy. The constructor loads
 * the map once; after that reads are answered from memory, and a setter checks its input, changes
 * the map and rewrites both files in full. Loading falls back to the backup when the main file
 * cannot be parsed. Nothing here locks, so callers must not use one store from several threads at
 * once while any of them writes.
 */
#include "platform/engine/prefs.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/atomic_file.h"
#include "platform/engine/log.h"

namespace td {

Prefs::Prefs(std::filesystem::path folder, Log& log) : log_(log) {
  // With no folder, file_ stays empty, and that is what turns save into a no-op.
  if (!folder.empty()) {
    file_ = folder / "prefs.json";
    load();
  }
}

namespace {

// The backup beside the store: the same content, written after it, so one damaged file never loses the
// guest's identifier (its only credential) or the settings.
std::filesystem::path backupOf(const std::filesystem::path& file) { return file.string() + ".bak"; }

}  // namespace

// A file that cannot be opened yields empty text, which the parser rejects, so it takes the same
// failure path as damaged JSON. Entries that are neither integers nor strings are skipped, and the
// next save drops them from the files.
bool Prefs::read(const std::filesystem::path& file, std::string* problem) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  try {
    auto doc = nlohmann::json::parse(text.str());
    if (!doc.is_object()) throw std::runtime_error("the store is not a JSON object");
    values_.clear();
    for (auto& [key, value] : doc.items()) {
      if (value.is_number_integer()) {
        values_[key] = static_cast<int32_t>(value.get<int64_t>());
      } else if (value.is_string()) {
        values_[key] = value.get<std::string>();
      }
    }
    return true;
  } catch (const std::exception& e) {
    // Leaves no partly read entries behind, so a failed read always means an empty map.
    values_.clear();
    *problem = e.what();
    return false;
  }
}

void Prefs::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::string problem;
  if (read(file_, &problem)) return;
  // The damaged file is moved away before anything is saved, because save would replace it and
  // lose its content.
  std::filesystem::rename(file_, file_.string() + ".bad", ec);
  std::string backupProblem = "there is none";
  if (std::filesystem::exists(backupOf(file_), ec) && read(backupOf(file_), &backupProblem)) {
    log_.error("Prefs: unreadable store " + file_.string() + " set aside as prefs.json.bad (" + problem +
               "); its last good copy " + backupOf(file_).string() + " is read instead");
    // Recreates the main file from the recovered values, so the next start finds it again.
    save();
    return;
  }
  log_.error("Prefs: unreadable store " + file_.string() + " set aside as prefs.json.bad (" + problem +
             "), and no good copy (" + backupProblem + "): the settings start empty");
}

void Prefs::save() {
  if (file_.empty()) return;
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, value] : values_) {
    if (auto* i = std::get_if<int32_t>(&value)) doc[key] = *i;
    else doc[key] = std::get<std::string>(value);
  }
  // Mode 0600: the store holds the guest's identifier, which signs in as that guest.
  const std::string text = doc.dump(1);
  std::string error;
  // The order matters: the backup is touched only once the main file has been written, so a failed
  // first write leaves the previous backup intact.
  if (!writeFileAtomically(file_, text, &error, 0600) || !writeFileAtomically(backupOf(file_), text, &error, 0600))
    log_.error("Prefs: could not save: " + error);
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
  return defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return defaultValue;
}

bool Prefs::HasKey(const std::string& key) const { return values_.count(key) > 0; }

// Tries the serialization that save will need, since dump throws on invalid UTF-8. Checking before
// the map changes keeps one bad entry from making every later save throw.
bool Prefs::storable(const std::string& key, const std::string& value) {
  // The store is JSON text: a key or value that is not UTF-8 could not be written, so it is refused.
  try {
    (void)nlohmann::json{{key, value}}.dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    // The key may be the invalid part, so bad bytes are replaced here instead of throwing again
    // inside the handler.
    const std::string shown = nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    log_.error("Prefs: refused to store " + shown + ": the key or its value is not valid UTF-8");
    return false;
  }
}

void Prefs::SetInt(const std::string& key, int value) {
  // Only the key can be invalid here, so an empty text stands in for the value.
  if (!storable(key, "")) return;
  values_[key] = static_cast<int32_t>(value);
  save();
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  if (!storable(key, value)) return;
  values_[key] = value;
  save();
}

void Prefs::DeleteKey(const std::string& key) {
  // erase returns 0 for an absent key, and then no file is written.
  if (values_.erase(key)) save();
}

void Prefs::DeleteAll() {
  values_.clear();
  save();
}

}  // namespace td
