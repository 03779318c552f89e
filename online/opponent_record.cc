/*
 * Turns another player's key-value record into the few values the matchmaking screen needs.
 * readOpponentRecord first decides whether the record qualifies at all, then fills a profile whose
 * defaults stand in for missing keys. An unusable picture value does not reject the player: it
 * leaves a line in `problem`. downloadAvatar combines the social flag with the address check.
 */
#include "online/opponent_record.h"

#include <fmt/format.h>

#include <charconv>

namespace td::online {

namespace {

const std::string* valueOf(const UserData& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() ? nullptr : &it->second.value;
}

bool startsWith(const std::string& s, std::string_view prefix) {
  return s.size() > prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool isDownloadableAddress(const std::string& url) {
  return startsWith(url, "https://") || startsWith(url, "http://");
}

bool OpponentProfile::downloadAvatar() const { return socialAvatar && isDownloadableAddress(avatarUrl); }

std::optional<OpponentProfile> readOpponentRecord(const UserData& record) {
  const std::string* loggedType = valueOf(record, "LoggedType");
  if (!loggedType) return std::nullopt;
  const std::string* name = valueOf(record, "PlayerName");
  if (*loggedType != kSocialLoggedType && !name) return std::nullopt;

  OpponentProfile p;
  p.name = name ? *name : kUnnamedOpponent;
  const std::string* avatar = valueOf(record, "AvatarIndex");
  if (avatar && *avatar == "fb") {
    p.socialAvatar = true;
  } else if (avatar) {
    int index = 0;
    const char* end = avatar->data() + avatar->size();
    auto [ptr, ec] = std::from_chars(avatar->data(), end, index);
    // from_chars stops at the first non-digit, so "12abc" gives 12 with ptr short of the end and
    // is refused. An empty or overflowing text sets ec.
    if (ec != std::errc() || ptr != end || index < 0) {
      p.problem = fmt::format("AvatarIndex \"{}\" is not an avatar index, avatar 0 shown", avatar->substr(0, 16));
      index = 0;
    }
    p.avatarIndex = index;
  }
  if (const std::string* url = valueOf(record, "PlayerAvatarUrl")) {
    p.avatarUrl = *url;
    if (p.socialAvatar && !isDownloadableAddress(*url))
      p.problem = "PlayerAvatarUrl is not an http or https address, avatar 0 shown";
  }
  return p;
}

}  // namespace td::online
