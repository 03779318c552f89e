#include "platform/engine/prefs.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/atomic_file.h"
#include "platform/engine/log.h"

namespace td {

Prefs::Prefs(std::filesystem::path folder, Log& log) : log_(log) {
  if (!folder.empty()) {
    file_ = folder / "prefs.json";
    load();
  }
}

void Prefs::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_);
  std::stringstream text;
  text << in.rdbuf();
  try {
    auto doc = nlohmann::json::parse(text.str());
    for (auto& [key, value] : doc.items()) {
      if (value.is_number_integer()) {
        values_[key] = static_cast<int32_t>(value.get<int64_t>());
      } else if (value.is_string()) {
        values_[key] = value.get<std::string>();
      }
    }
  } catch (const std::exception& e) {
    log_.error("Prefs: unreadable store " + file_.string() + " set aside: " + e.what());
    values_.clear();
    std::filesystem::rename(file_, file_.string() + ".bad", ec);
  }
}

void Prefs::save() {
  if (file_.empty()) return;
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, value] : values_) {
    if (auto* i = std::get_if<int32_t>(&value)) doc[key] = *i;
    else doc[key] = std::get<std::string>(value);
  }
  std::string error;
  if (!writeFileAtomically(file_, doc.dump(1), &error)) log_.error("Prefs: could not save: " + error);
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

void Prefs::SetInt(const std::string& key, int value) {
  values_[key] = static_cast<int32_t>(value);
  save();
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  save();
}

void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key)) save();
}

void Prefs::DeleteAll() {
  values_.clear();
  save();
}

}  // namespace td
