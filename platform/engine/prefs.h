// Prefs: the device's persisted key-value store. Keys are strings, values are 32-bit integers or strings; a
// read names the default returned when the key is absent or holds the other type. Every write is saved at
// once (written to a temporary file, flushed and renamed over prefs.json in the data folder, then the same
// to its copy prefs.json.bak; both 0600), so a crash never leaves a half-written store. A store file that
// cannot be read is logged and set aside as prefs.json.bad, and its copy is read instead (or, with no good
// copy either, the store starts empty). A key or text that is not UTF-8 is refused with a log line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace td {

class Log;

class Prefs {
 public:
  // `folder` empty keeps the store in memory only.
  Prefs(std::filesystem::path folder, Log& log);

  int GetInt(const std::string& key, int defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  bool HasKey(const std::string& key) const;

  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  bool read(const std::filesystem::path& file, std::string* problem);  // replaces the values
  void save();
  bool storable(const std::string& key, const std::string& value);

  std::filesystem::path file_;
  Log& log_;
  std::map<std::string, std::variant<int32_t, std::string>> values_;
};

}  // namespace td
