// The custom properties of matchmaking rooms: what a creator writes and what a device entering a room (or
// looking it up by its code) reads back.
//
//   key   rooms    lobby  value
//   "m"   public   yes    match key (online/match_key.h)
//   "v"   public   yes    listed as a lobby property, never given a value
//   "bt"  public   no     the bot plan text (match/bot_plan.h)
//   "fp"  public   no     seat that moves first, 0 .. seats - 1
//   "pc"  private  yes    the stake in coins
//   "rt"  private  yes    the rule mode as its number
//
// Everything read here was written by another device, so it is checked: a value of the wrong type or
// outside its range is reported as a problem (one line for the log) and treated as absent, never used.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/game_enums.h"
#include "contract/room_types.h"

namespace td::online {

inline constexpr const char* kMatchKeyProperty = "m";
inline constexpr const char* kVersionProperty = "v";
inline constexpr const char* kBotPlanProperty = "bt";
inline constexpr const char* kFirstPlayerProperty = "fp";
inline constexpr const char* kStakeProperty = "pc";
inline constexpr const char* kRuleModeProperty = "rt";

inline constexpr int kMaxSeats = 4;
inline constexpr int kPrivateRoomMaxPlayers = 4;

// What a public search expects: {"m": key}.
Properties publicSearchProperties(const std::string& matchKey);
// A public room: lobby properties "m", "v"; "m", "bt", "fp" set; `maxPlayers` seats; open and visible.
RoomOptions publicRoomOptions(const std::string& matchKey, const std::string& botPlan, int firstPlayer,
                              int maxPlayers);
// A private room: four seats; lobby properties "pc", "rt" holding the stake and the mode.
RoomOptions privateRoomOptions(int stake, MyGameMode mode);

// Read on entering a room.
struct RoomEntry {
  std::optional<MyGameMode> mode;      // "rt", private rooms
  std::optional<std::string> botPlan;  // "bt", public rooms; its text is checked by extractBotMoves
  int firstPlayer = 0;                 // "fp"; 0 when absent or unusable
  std::vector<std::string> problems;
};
RoomEntry readRoomEntry(const Properties& customProperties);

// Read from the room list when a private room is looked up by its code.
struct PrivateListing {
  std::optional<int> stake;        // "pc": 0 .. 2147483647
  std::optional<MyGameMode> mode;  // "rt"
  std::vector<std::string> problems;
};
PrivateListing readPrivateListing(const Properties& lobbyProperties);

}  // namespace td::online
