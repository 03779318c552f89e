// HouseAds: the operator's house-ads endpoint, transport-free. It answers GET requests under
// "/ServerVelmora/" from a folder the operator fills:
//   FOLDER/house-ads.txt                           the first line that is neither empty nor a "#" comment:
//                                                  "<app package id>;<show counts joined by '-'>"
//   FOLDER/Android_PNG/Portrait/<app package id>.png   and .../Landscape/...: the app's picture
// "/ServerVelmora//default.php?..." (the list page, also with one "/") answers "API_DATA_BEGIN|<line>|API_DATA_END"
// and a line break; "/ServerVelmora/Android_PNG/(Portrait|Landscape)/<id>.png" the picture's bytes. Only a
// plain package name can name a picture, so no request reaches outside the folder; a file that resolves
// outside it (a link) is refused too. A missing, damaged or oversized file answers an error status and one
// log line; files are read at each request, so the operator may change them while the server runs.
// Thread-safe (it keeps no state between requests).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace td {

struct HouseAdsSettings {
  std::filesystem::path folder;            // empty: no house ads (every request under the base is 404)
  std::size_t maxListBytes = 4096;
  std::size_t maxPictureBytes = std::size_t(2) << 20;
};

struct HouseAdsAnswer {
  int status = 404;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body = "not found\n";
};

class HouseAds {
 public:
  static constexpr const char* kListFile = "house-ads.txt";
  using LogLine = std::function<void(const std::string& line)>;

  HouseAds(HouseAdsSettings settings, LogLine log);

  // The answer for `target` (path and query), or nullopt when the path is not under the base.
  std::optional<HouseAdsAnswer> answer(const std::string& target) const;

 private:
  HouseAdsAnswer list() const;
  HouseAdsAnswer picture(const std::string& orientation, const std::string& file) const;
  // The file's bytes, at most `limit`; nullopt with a logged reason.
  std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit) const;

  HouseAdsSettings settings_;
  std::filesystem::path root_;  // the folder, canonical
  LogLine log_;
};

}  // namespace td
