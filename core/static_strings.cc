/*
 * Forwards each call to the current App's GameSettings, so nothing is cached here; the results are
 * references into those settings, and a caller that needs the text for longer must copy it.
 */
#include "core/static_strings.h"

#include "core/game_settings.h"

namespace td {

const std::string& StaticStrings::BackendTitleId() { return GameSettings::current().BackendTitleId; }
const std::string& StaticStrings::RoomServiceAppId() { return GameSettings::current().RoomServiceAppId; }
const std::string& StaticStrings::ChatServiceAppId() { return GameSettings::current().ChatServiceAppId; }
const std::string& StaticStrings::adUnitId() { return GameSettings::current().adUnitId; }
const std::string& StaticStrings::addCoinsHackString() { return GameSettings::current().addCoinsHackString; }

}  // namespace td
