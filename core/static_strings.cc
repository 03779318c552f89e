#include "core/static_strings.h"

#include "core/game_settings.h"

namespace td {

const std::string& StaticStrings::PlayFabTitleID() { return GameSettings::current().PlayFabTitleID; }
const std::string& StaticStrings::PhotonAppID() { return GameSettings::current().PhotonAppID; }
const std::string& StaticStrings::PhotonChatID() { return GameSettings::current().PhotonChatID; }
const std::string& StaticStrings::adMobAndroidID() { return GameSettings::current().adMobAndroidID; }
const std::string& StaticStrings::addCoinsHackString() { return GameSettings::current().addCoinsHackString; }

}  // namespace td
