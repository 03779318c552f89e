// RoomMatchmaker: the session manager's matchmaking — finding or creating the room of a public table,
// creating a private room under an eight-digit code, filling the three opponent slots from the players'
// records, waiting for humans, filling empty seats with bots, and starting the match on every device.
//
// SessionManager owns one and forwards its room-service events and its matchmaking operations to it, so
// the session's sign-in code and this code stay apart; the matchmaker's timers and routines run on the
// owning component (the bot start timer is "StartGameWithBots" on the session manager). The screens reach
// the current App's matchmaker with RoomMatchmaker::current().
//
// Public table, on the room's master:
//   search (waits for the lobby, joinRandomRoom {"m": key}) -> none found: create the room with a bot plan
//   and a first seat -> wait WaitTimeUntilStartWithBots for humans (every arrival cancels the wait; every
//   shown opponent arms it again while seats are empty) -> close the room -> 3 s -> event 173 and one bot
//   per empty slot, slot i after i + [0, 0.9] s -> table full -> 3 s -> load the match, event 174.
// Other players of the room add their own bots when 173 arrives and load the match on 174.
// Private room: created under a code, no bots; the start button or a full table starts it (event 171).
//
// Everything a room or another player's record says is checked before use (online/room_properties.h,
// online/opponent_record.h); what is refused is logged. The match scene is requested once per room, and
// nothing of matchmaking runs once it was (a master hand-over during the match adds no bots).
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/picture.h"
#include "platform/engine/routine.h"
#include "platform/services/room_service.h"
#include "contract/backend_types.h"

namespace td {

class BackendService;
class ControlAvatars;
class GameManager;

class RoomMatchmaker {
 public:
  // Names of the delayed calls on the owning component.
  static constexpr const char* kStartGameWithBots = "StartGameWithBots";
  static constexpr const char* kAddBots = "AddBots";
  static constexpr const char* kStartGameScene = "startGameScene";
  static constexpr float kLobbyPollSeconds = 0.05f;
  static constexpr float kCloseToBotsSeconds = 3.0f;  // room closed -> bots added (master)
  static constexpr float kFullToLoadSeconds = 3.0f;   // table full -> match loaded
  static constexpr float kBotArrivalSpread = 0.9f;    // bot i arrives i + [0, spread] s after AddBots
  // A room creation refused this many times in a row ends the attempt with the join-failed window.
  static constexpr int kMaxCreateAttempts = 5;
  static constexpr const char* kBotIdPrefix = "_BOT";
  static constexpr const char* kMatchScene = "GameScene";

  // `host`: the component whose delayed calls and routines carry the timers (the session manager).
  // `lobbyReady`: connected to the room service's master server and in its lobby.
  // `botAvatars`: the avatars bots draw from (never the last one).
  RoomMatchmaker(Component& host, std::function<bool()> lobbyReady,
                 std::function<std::vector<Picture>()> botAvatars);
  ~RoomMatchmaker();
  RoomMatchmaker(const RoomMatchmaker&) = delete;
  RoomMatchmaker& operator=(const RoomMatchmaker&) = delete;

  // The matchmaker of the current App, or null when no session manager has one.
  static RoomMatchmaker* current();

  // This client created the current room; set on onCreatedRoom, cleared on onLeftRoom.
  bool roomOwner = false;
  // Cleared when a search is cancelled from the matchmaking screen.
  bool imReady = false;

  // =========================================================================== search and rooms
  // The quick match of the menus: resets and shows the matchmaking screen with its back button, then
  // JoinRoomAndStartGame.
  void startRandomGame();
  // Public search for the chosen mode, table kind and stake, once the lobby is reached.
  void JoinRoomAndStartGame();
  // A private room under a new code, at once.
  void CreatePrivateRoom();
  // The search is given up from the matchmaking screen: a pending search stops, and a room that a
  // request already in flight still enters is left at once.
  void cancelSearch();
  // Lowest opponent slot with no id; -1 when all three are taken (the player then gets no slot).
  int GetFirstFreeSlot() const;

  // Room-service events, forwarded by the owner.
  void onRandomJoinFailed(RoomErrorCode code, const std::string& message);
  void onCreatedRoom();
  void onCreateRoomFailed(RoomErrorCode code, const std::string& message);
  void onJoinedRoom();
  void onJoinRoomFailed(RoomErrorCode code, const std::string& message);
  void onPlayerConnected(const RoomPlayer& player);
  void onPlayerDisconnected(const RoomPlayer& player);
  void onMasterClientSwitched(const RoomPlayer& newMaster);
  void onLeftRoom();
  void onRoomPropertiesChanged(const Properties& customProperties);
  void OnEvent(uint8_t code, const EventContent& content, int senderId);

  // =========================================================================== bots and start
  // Master of a public room only: (re)arms the StartGameWithBots timer.
  void WaitForNewPlayer();
  void StartGameWithBots();
  void LoadBots();
  void AddBots();
  Routine AddBot(int slot);
  void StartGame();
  void startGameScene();
  void LoadGameScene();
  // The start check after an opponent (human or bot) was shown: on the master, waits for more players
  // while seats are empty, else starts the match.
  void checkSeatCount();

  // For tests: a bot of `slot` is on its way.
  bool botPending(int slot) const;

 private:
  enum class Creating { Nothing, PublicRoom, PrivateRoom };

  App& app() const;
  RoomService* room() const;
  BackendService* backend() const;
  ControlAvatars* screen() const;
  std::string localNick() const;
  int humansInRoom() const;
  bool forming() const;  // in a room and the match scene not yet requested
  void closeRoom();
  void log(const std::string& line) const;
  void logError(const std::string& line) const;

  // Waits until the lobby is reached, then runs `then`; a newer wait replaces an older one.
  void afterLobby(std::function<void()> then);
  Routine lobbyWait(std::function<void()> then);
  void createPublicRoom();
  void createFailed();
  void showRoomName(const std::string& name);
  // A room request answered after cancelSearch: true when it was consumed (the room is left).
  bool cancelledAnswer(bool enteredRoom);

  // Takes a slot for a player of the room and asks for its record.
  void seatOpponent(const RoomPlayer& player);
  void requestOpponentRecord(int slot, const std::string& playerId);
  void fillSlotFromRecord(int slot, const std::string& playerId, const UserData& record);
  void getOpponentData(int slot, const std::string& name, bool socialAvatar, int avatarIndex,
                       const std::string& avatarUrl, const std::string& playerId);
  void loadImageOpponent(const std::string& url, int slot, const std::string& playerId);
  void opponentShown(int slot, const std::string& playerId);

  void placeBot(int slot);
  void finishPendingBots();
  void stopPendingWork();

  Component& host_;
  std::function<bool()> lobbyReady_;
  std::function<std::vector<Picture>()> botAvatars_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);  // answers that arrive after the end drop
  Creating creating_ = Creating::Nothing;
  bool searchCancelled_ = false;
  bool showRoomName_ = false;  // a room was created; its name goes to the screen on entering it
  int createFailures_ = 0;
  RoutineId lobbyWait_ = 0;
  std::array<RoutineId, 3> botRoutines_{};
};

}  // namespace td
