/*
 * Turns a request target into a complete HTTP-style answer from files in one folder. answer()
 * strips the query, tests the base path and sends the rest to list() or picture(); both load
 * through read(), which resolves links, holds the file to the folder and to a size limit, and logs
 * why it gives nothing. Nothing is cached, so the only state is what the constructor set.
 */
#include "server/house_ads.h"

#include <fstream>
#include <sstream>

#include "contract/house_ad_answer.h"

namespace td {

namespace {
HouseAdsAnswer error(int status, const char* body) { return {status, "text/plain; charset=utf-8", body}; }
}  // namespace

HouseAds::HouseAds(HouseAdsSettings settings, LogLine log) : settings_(std::move(settings)), log_(std::move(log)) {
  if (settings_.folder.empty()) return;
  std::error_code ec;
  // read() compares canonical paths with root_, so root_ has to be canonical too. The weak form
  // also accepts a folder that does not exist.
  root_ = std::filesystem::weakly_canonical(settings_.folder, ec);
  if (ec) root_ = settings_.folder;
  if (!std::filesystem::is_directory(root_, ec))
    log_("house ads: the folder " + root_.string() + " does not exist; every house-ad request is refused");
}

std::optional<HouseAdsAnswer> HouseAds::answer(const std::string& target) const {
  const std::string path = target.substr(0, target.find('?'));
  const std::string base = "/" + std::string(kHouseAdsBasePath);
  if (path.compare(0, base.size(), base) != 0) return std::nullopt;
  if (root_.empty()) return error(404, "no house ads\n");
  std::string rest = path.substr(base.size());
  // The query is already cut off, so the list page's constant is compared without its last
  // character.
  if (rest == std::string(kHouseAdListPage).substr(0, kHouseAdListPage.size() - 1) || rest == "default.php")
    return list();
  for (std::string_view orientation : {kHouseAdPortraitPictures, kHouseAdLandscapePictures}) {
    if (rest.compare(0, orientation.size(), orientation) != 0) continue;
    const std::string file = rest.substr(orientation.size());
    const std::string suffix = ".png";
    // A bare ".png" has no id and is refused; "a.b.png" passes "a.b" to isHouseAdAppId.
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        !isHouseAdAppId(file.substr(0, file.size() - suffix.size()))) {
      log_("house ads: refused a picture request for a name that is not a package name");
      return error(404, "not found\n");
    }
    return picture(std::string(orientation), file);
  }
  return error(404, "not found\n");
}

std::optional<std::string> HouseAds::read(const std::filesystem::path& file, std::size_t limit) const {
  std::error_code ec;
  const auto real = std::filesystem::canonical(file, ec);
  if (ec) {
    log_("house ads: " + file.string() + " is missing");
    return std::nullopt;
  }
  // A link that leads outside the folder is not served.
  const auto rel = real.lexically_relative(root_);
  // With the root /srv/ads, a link to /srv/x.png resolves to the relative path ../x.png, whose
  // first part gives it away.
  if (rel.empty() || *rel.begin() == "..") {
    log_("house ads: " + file.string() + " lies outside the folder; refused");
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(real, ec);
  if (ec || !std::filesystem::is_regular_file(real, ec)) {
    log_("house ads: " + file.string() + " is not a readable file");
    return std::nullopt;
  }
  // Checked before the read, so a file found oversized is not loaded into memory.
  if (size > limit) {
    log_("house ads: " + file.string() + " has " + std::to_string(size) + " bytes, more than " +
         std::to_string(limit) + "; refused");
    return std::nullopt;
  }
  std::ifstream in(real, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // Catches a file that could not be opened; an empty file passes and gives an empty string.
  if (!in.good() && !in.eof()) {
    log_("house ads: " + file.string() + " cannot be read");
    return std::nullopt;
  }
  return bytes.str();
}

HouseAdsAnswer HouseAds::list() const {
  auto text = read(root_ / kListFile, settings_.maxListBytes);
  if (!text) return error(404, "no house-ad list\n");
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The line is checked as the game will read it, so a damaged list is reported here, where it is mended.
    const std::string answer = houseAdAnswer(line);
    std::string why;
    // A damaged line ends the search with 500; a good line further down is not tried.
    if (!parseHouseAdAnswer(answer, &why)) {
      log_("house ads: " + (root_ / kListFile).string() + " is damaged (" + why + "); no house ads are served");
      return error(500, "damaged house-ad list\n");
    }
    return {200, "text/plain; charset=utf-8", answer};
  }
  log_("house ads: " + (root_ / kListFile).string() + " names no app");
  return error(404, "no house-ad list\n");
}

HouseAdsAnswer HouseAds::picture(const std::string& orientation, const std::string& file) const {
  auto bytes = read(root_ / orientation / file, settings_.maxPictureBytes);
  if (!bytes) return error(404, "not found\n");
  return {200, "image/png", std::move(*bytes)};
}

}  // namespace td
