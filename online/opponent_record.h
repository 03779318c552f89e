// What the matchmaking screen shows of an opponent, read from that player's data record when the player
// enters the room. The record is another player's data, so it is checked:
//   - no "LoggedType": not shown (the slot keeps the id but the player never counts as joined);
//   - "LoggedType" other than "Facebook" and no "PlayerName": not shown either;
//   - name: "PlayerName", else the fixed stand-in kUnnamedOpponent;
//   - picture: "AvatarIndex" "fb" means the social picture at "PlayerAvatarUrl"; a decimal index is a
//     built-in avatar; anything else (or a missing key) is avatar 0;
//   - the social picture's address is downloaded only when it is an http or https address: a record must
//     not make this device read its own files (file:) or other schemes.
#pragma once

#include <optional>
#include <string>

#include "contract/backend_types.h"

namespace td::online {

inline constexpr const char* kUnnamedOpponent = "Eavcs463722";
inline constexpr const char* kSocialLoggedType = "Facebook";

struct OpponentProfile {
  std::string name;
  bool socialAvatar = false;  // "AvatarIndex" was "fb"
  int avatarIndex = 0;        // built-in avatar (0 for the social one)
  std::string avatarUrl;      // "PlayerAvatarUrl" when present
  // Download avatarUrl (social avatar, and an address of an allowed scheme); else show avatarIndex.
  bool downloadAvatar() const;
  std::string problem;  // a record value that was not usable, for the log; empty when none
};

// nullopt: the record does not qualify to be shown (the caller logs "ERROR").
std::optional<OpponentProfile> readOpponentRecord(const UserData& record);

// http:// or https:// followed by something.
bool isDownloadableAddress(const std::string& url);

}  // namespace td::online
