// SessionManager: the friends list and coins leaderboard queries that fill the friends menu, and the
// private-room invitations sent and received as private chat messages.
//
// A listed player's record is read under the row's player id. The backend keeps every display name equal
// to its account's id or to a name no id can be (it refuses another player's id), so this is the record
// the display name names, and a row can never be filled from another player's record.
#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "core/game_manager.h"
#include "core/my_player_data.h"
#include "core/static_strings.h"
#include "menu/friends_menu.h"
#include "menu/invitation_dialog.h"
#include "online/session_manager.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"

namespace td {

namespace {

std::string recordValue(const UserData& record, const std::string& key) {
  auto it = record.find(key);
  return it == record.end() ? std::string() : it->second.value;
}

// The name a row shows: the record's "PlayerName"; a record without one still names its row, or the row
// would stay hidden for good.
std::string rowName(const UserData& record) {
  std::string name = recordValue(record, MyPlayerData::PlayerName);
  return name.empty() ? FriendsMenu::kUnnamedPlayer : name;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == separator) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

}  // namespace

void SessionManager::GetBackendFriends() {
  app().log().info("IND");
  BackendService* b = backend();
  if (!b) return app().log().error("Friends: no backend service on this device");
  b->getFriendsList(
      true,
      guarded([this](const FriendsList& friends) {
        App::Scope scope(app());
        GameManager& gm = GameManager::Instance();
        app().log().info(fmt::format("Friends count: {}", friends.size()));
        if (chatClient && !gm.friendsIDForStatus.empty()) chatClient->removeFriends(gm.friendsIDForStatus);
        std::vector<std::string> ids, names, statusIds;
        for (std::size_t n = 0; n < friends.size(); ++n) {
          const FriendInfo& f = friends[n];
          ids.push_back(f.playerId);
          app().log().info("Title: " + f.displayName);
          names.emplace_back();
          statusIds.push_back(f.playerId);
        }
        gm.friendsIDForStatus = statusIds;
        if (chatClient && !statusIds.empty()) chatClient->addFriends(statusIds);
        FriendsMenu* menu = gm.friendsMenu.get();
        if (menu) {
          menu->addBackendFriends(ids, names, {});
          menu->showFriends();
        }
        for (std::size_t n = 0; n < friends.size(); ++n) {
          const std::string displayName = friends[n].displayName;
          backend()->getUserData(
              friends[n].playerId,
              guarded([this, n, displayName](const UserData& record) {
                App::Scope scope(app());
                const std::string name = rowName(record);
                app().log().info("Added " + name);
                if (FriendsMenu* m = GameManager::Instance().friendsMenu.get())
                  m->updateName(static_cast<int>(n), name, displayName);
              }),
              guarded([this](const ServiceError& e) { app().log().error("Data updated error " + e.message); }));
        }
      }),
      guarded([this](const ServiceError& e) { app().log().error("Friends list error " + e.message); }));
}

void SessionManager::GetLeaderboards() {
  BackendService* b = backend();
  if (!b) return app().log().error("Leaderboard: no backend service on this device");
  b->getLeaderboardAroundPlayer(
      StaticStrings::leaderboardName, 1,
      guarded([this](const Leaderboard& around) {
        App::Scope scope(app());
        app().log().info(fmt::format("Leaderboard around player: {}", around.size()));
        if (around.empty()) return;
        app().log().info(fmt::format("MY: {} Pos: {}", around.front().value, around.front().position));
        if (FriendsMenu* m = GameManager::Instance().friendsMenu.get())
          m->updateMyLeaderboardObject(std::to_string(around.front().position + 1));
      }),
      guarded([this](const ServiceError& e) { app().log().error("Leaderboard error " + e.message); }));
  b->getLeaderboard(
      StaticStrings::leaderboardName, StaticStrings::showLeaderboardsPlayersCount,
      guarded([this](const Leaderboard& entries) {
        App::Scope scope(app());
        FriendsMenu* menu = GameManager::Instance().friendsMenu.get();
        std::vector<std::string> ids, names;
        for (std::size_t n = 0; n < entries.size(); ++n) {
          const LeaderboardEntry& e = entries[n];
          ids.push_back(e.playerId);
          app().log().info("Title: " + e.displayName);
          if (e.playerId == myPlayerId && menu) menu->updateMyLeaderboardObject(std::to_string(n + 1));
          names.emplace_back();
        }
        if (menu) {
          menu->addLeaderboardsToMenu(ids, names, {}, -1);
          menu->showLeaderboards();
        }
        for (std::size_t n = 0; n < entries.size(); ++n) {
          const LeaderboardEntry& e = entries[n];
          backend()->getUserData(
              e.playerId,
              guarded([this, n, displayName = e.displayName, value = e.value](const UserData& record) {
                App::Scope scope(app());
                const std::string name = rowName(record);
                app().log().info("Added " + name);
                // The statistic is the coins; a record without "Coins" shows the ranked value.
                std::string coins = recordValue(record, MyPlayerData::CoinsKey);
                if (coins.empty()) coins = std::to_string(value);
                if (FriendsMenu* m = GameManager::Instance().friendsMenu.get())
                  m->updateNameLeaderboards(static_cast<int>(n), name, displayName, coins);
              }),
              guarded([this](const ServiceError& e) { app().log().error("Data updated error " + e.message); }));
        }
      }),
      guarded([this](const ServiceError& e) { app().log().error("Leaderboard error " + e.message); }));
}

void SessionManager::challengeFriend(const std::string& userId, const std::string& tail) {
  if (!chatClient) return app().log().error("Send invitation: no chat connection");
  chatClient->sendPrivateMessage(userId,
                                 std::string(kInvitationMarker) + ";" + GameManager::Instance().nameMy + ";" + tail);
  app().log().info("Send invitation to: " + userId);
}

void SessionManager::onPrivateMessage(const std::string& sender, const std::string& message, const std::string&) {
  if (sender == myPlayerId || message.find(kInvitationMarker) == std::string::npos) return;
  App::Scope scope(app());
  const std::vector<std::string> fields = split(message, ';');
  // Fields by position: marker, sender's name, stake, room code.
  if (fields.size() < 4) return app().log().error("Invitation dropped: it has fewer than four fields");
  char* end = nullptr;
  errno = 0;
  const long stake = std::strtol(fields[2].c_str(), &end, 10);
  if (fields[2].empty() || *end != '\0' || errno == ERANGE || stake < 0 || stake > INT32_MAX)
    return app().log().error("Invitation dropped: its stake is not a number of coins");
  SceneObject* holder = GameManager::Instance().invitationDialog.get();
  InvitationDialog* dialog = holder ? holder->GetComponent<InvitationDialog>() : nullptr;
  // The stake becomes the player's only when the invitation is accepted (InvitationDialog): an invitation
  // shown during a wait in another room, refused or switched off, must not change what that room's match
  // is played for; during a match no dialog exists and nothing shows.
  if (!dialog) return app().log().info("Invitation from " + sender + " while no invitation dialog is open");
  dialog->showInvitationDialog(0, fields[1], fields[2], fields[3], 0);
}

}  // namespace td
