// Shared by the game (which reads it) and the house-ads endpoint of the services (which writes it).
// The operator's house-ad answer: "API_DATA_BEGIN|", a payload, "|API_DATA_END" and a line break. The payload
// is the advertised app's package identifier (also the file name of its picture), ";", and the show counts at
// which the house ad is shown, joined by "-" ("com.example.other;3-7": the 3rd and 7th enabled requests).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

inline constexpr std::string_view kHouseAdBegin = "API_DATA_BEGIN|";
inline constexpr std::string_view kHouseAdEnd = "|API_DATA_END";

// Addresses on the house-ads server, after its scheme and host: the base path, the list page (asked for as
// base + list page + "os=android&calling_app=android", so the base's own "/" doubles) and the pictures, one
// PNG per app named by its identifier, under the base.
inline constexpr std::string_view kHouseAdsBasePath = "ServerVelmora/";
inline constexpr std::string_view kHouseAdListPage = "/default.php?";
inline constexpr std::string_view kHouseAdPortraitPictures = "Android_PNG/Portrait/";
inline constexpr std::string_view kHouseAdLandscapePictures = "Android_PNG/Landscape/";

struct HouseAdData {
  std::string storeAppID;           // package identifier of the advertised app
  std::vector<std::string> frames;  // the schedule's parts as sent
  std::vector<int> adsShowed;       // the same as whole numbers
};

// A package identifier that may name a file in the ad folder and a store page: letters, digits, '.', '_'
// and '-', 1 to 128 characters, never starting with '.' and never holding "..".
bool isHouseAdAppId(std::string_view id);

// The answer's data, or nullopt with `why` set: no begin or end mark, no ";", a schedule part that is no
// whole number, an identifier that is not isHouseAdAppId.
std::optional<HouseAdData> parseHouseAdAnswer(std::string_view answer, std::string* why);

// The answer a server sends for `payload`.
std::string houseAdAnswer(std::string_view payload);

}  // namespace td
