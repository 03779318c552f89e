/*
 * Builds the settings in layers: the members' defaults, then the JSON file in the data directory,
 * then environment variables, with the later layer winning. Both reading passes go through the
 * kFields table, which ties a file key and a variable name to a member. current() loads once per
 * App and keeps the result there; without an App it falls back to one process-wide set that reads
 * no file.
 */
#include "core/game_settings.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/engine/app.h"
#include "platform/engine/log.h"

namespace td {

namespace {

// The pointer to member lets one loop assign any setting, which requires each listed setting to be
// a std::string.
struct Field {
  const char* name;     // key in the file
  const char* envName;  // environment variable
  std::string GameSettings::*member;
};

// A new setting needs a row here to be readable from either source. Keys are compared exactly,
// including case.
constexpr Field kFields[] = {
    {"PlayFabTitleID", "TUMBLEDASH_BACKEND_TITLE_ID", &GameSettings::BackendTitleId},
    {"PhotonAppID", "TUMBLEDASH_ROOM_APP_ID", &GameSettings::RoomServiceAppId},
    {"PhotonChatID", "TUMBLEDASH_CHAT_APP_ID", &GameSettings::ChatServiceAppId},
    {"adMobAndroidID", "TUMBLEDASH_AD_UNIT_ID", &GameSettings::adUnitId},
    {"addCoinsHackString", "TUMBLEDASH_ADD_COINS_TEXT", &GameSettings::addCoinsHackString},
    {"server", "TUMBLEDASH_SERVER", &GameSettings::server},
    {"serverCaFile", "TUMBLEDASH_SERVER_CA_FILE", &GameSettings::serverCaFile},
    {"serverInsecure", "TUMBLEDASH_SERVER_INSECURE", &GameSettings::serverInsecure},
    {"privacyPolicyUrl", "TUMBLEDASH_PRIVACY_POLICY_URL", &GameSettings::privacyPolicyUrl},
    {"houseAdsServer", "TUMBLEDASH_HOUSE_ADS_SERVER", &GameSettings::houseAdsServer},
    {"houseAdsFolder", "TUMBLEDASH_HOUSE_ADS_FOLDER", &GameSettings::houseAdsFolder},
    {"socialIssuer", "TUMBLEDASH_SOCIAL_ISSUER", &GameSettings::socialIssuer},
    {"socialClientId", "TUMBLEDASH_SOCIAL_CLIENT_ID", &GameSettings::socialClientId},
    {"browser", "TUMBLEDASH_BROWSER", &GameSettings::browser},
};

// Writes to the given log, or through the global log functions when it is null. The pointer is not
// owned.
class Reporter {
 public:
  explicit Reporter(Log* log) : log_(log) {}
  void info(const std::string& line) const { log_ ? log_->info(line) : logInfo(line); }
  void error(const std::string& line) const { log_ ? log_->error(line) : logError(line); }

 private:
  Log* log_;
};

// Values of the file's fields that are texts; nullopt when the file is absent or unusable as a whole.
std::optional<nlohmann::json> readFile(const std::filesystem::path& file, const Reporter& report) {
  // The error_code form does not throw; a failed lookup counts as an absent file, which is no
  // error and is not reported.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    report.error(fmt::format("Settings file {} cannot be opened; defaults used", file.string()));
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad input yields a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    report.error(fmt::format("Settings file {} is not valid JSON; defaults used", file.string()));
    return std::nullopt;
  }
  if (!doc.is_object()) {
    report.error(fmt::format("Settings file {} does not hold an object; defaults used", file.string()));
    return std::nullopt;
  }
  return doc;
}

}  // namespace

const char* GameSettings::systemEnv(const char* name) { return std::getenv(name); }

GameSettings GameSettings::load(const std::filesystem::path& dataDir, Log* log, const EnvReader& env) {
  const Reporter report(log);
  GameSettings s;
  // Records that a chat id was given, not what it holds, so an empty text in the file still counts
  // as set.
  bool chatSet = false;

  if (!dataDir.empty()) {
    const auto file = dataDir / kFileName;
    if (auto doc = readFile(file, report)) {
      for (auto it = doc->begin(); it != doc->end(); ++it) {
        const Field* field = nullptr;
        for (const auto& f : kFields)
          if (it.key() == f.name) field = &f;
        if (!field) {
          report.info(fmt::format("Settings file {}: unknown field \"{}\" ignored", file.string(), it.key()));
          continue;
        }
        // One bad field costs only itself; the remaining ones are still read.
        if (!it.value().is_string()) {
          report.error(fmt::format("Settings file {}: {} is not a text; default kept", file.string(), field->name));
          continue;
        }
        s.*(field->member) = it.value().get<std::string>();
        if (field->member == &GameSettings::ChatServiceAppId) chatSet = true;
      }
      report.info(fmt::format("Settings read from {}", file.string()));
    }
  }

  if (env) {
    for (const auto& f : kFields) {
      const char* value = env(f.envName);
      // An empty variable counts as unset, so the environment cannot blank a value from the file.
      if (!value || !*value) continue;
      s.*(f.member) = value;
      if (f.member == &GameSettings::ChatServiceAppId) chatSet = true;
    }
  }

  // Has to follow both layers so that chat inherits the final room id: with "a" in the file and
  // "b" in the environment, it gets "b".
  if (!chatSet) s.ChatServiceAppId = s.RoomServiceAppId;
  return s;
}

const GameSettings& GameSettings::current() {
  App* app = App::currentOrNull();
  if (!app) {
    // Loaded once, so later changes to the environment are not seen.
    static const GameSettings processDefaults = load({}, nullptr);
    return processDefaults;
  }
  // Settings already provided to the App are used as they are, without loading.
  if (const GameSettings* s = app->get<GameSettings>()) return *s;
  app->provide(std::make_shared<GameSettings>(load(app->dataDir(), &app->log())));
  return *app->get<GameSettings>();
}

}  // namespace td
