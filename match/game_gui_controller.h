// GameGUIController: the turn manager of a running match, a component of the match scene. It owns the
// seats and the order of turns, and with them the turn timers, finishing and payouts, the avatar panels,
// the result window and the chat bubbles.
//
// Set-up (Start) builds one PlayerObject per seat from what matchmaking left in GameManager, sorts the
// seats by id so every device has the same player indices, lays them out with the local player at screen
// position 0, takes the stake, computes the prizes and waits until every seat is ready; then the seat
// drawn by matchmaking gets the first turn. A human's turn ends on that human's device, which tells the
// others with event 172; a bot's turn is played on every device from the shared plan and its end is never
// sent. Every device pays only its own player.
//
// A board on which no seat still playing can move with any throw never changes again (in Master and Quick
// every pawn can end up waiting before a home stretch that only a capture opens): the devices see that at
// the same turn and end the match there, placing the remaining seats by how far their pawns have come.
//
// Remote seats' events: throws (50), moves (51), finishes (178) and turn ends (172) of another seat are
// released to the board and to the turn order only in that seat's turn on this device and when the board is
// idle (match/remote_turn_queue.h), so that a device that is still playing an earlier turn cannot apply them
// inside the wrong turn. A seat's leaving is held the same way, behind its events and until its turn (or
// at once when it no longer plays or the match has not begun), so that every device takes its pawns off at
// the same point of the match. Every event is checked at entry: a malformed content, or one whose sender is not
// the player of the seat it names, is logged and dropped.
//
// Dice (game_gui_dice.cc, match/fair_dice.h): the turn manager deals every throw of the match. The first turn
// waits until every human seat still playing has opened its dice (events 60 and 61) besides being ready;
// the local player's and the bots' throws are drawn from the fair dice, and every other human seat's throw
// is checked when it is released in that seat's turn. A throw (or commitment, or key) that does not check out
// is dropped with a log line and its seat is treated as having left, as if its player had left the room.
//
// Scene data (per-position arrays, four entries indexed by screen position, 0 = bottom = local player) and
// the board link are filled by the scene builder. The room service is the App's RoomService; the local
// player's id is its nick name in the room. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/turn_manager.h"
#include "match/fair_dice.h"
#include "match/match_events.h"
#include "match/match_phase.h"
#include "match/prizes.h"
#include "match/remote_turn_queue.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/services/room_service.h"
#include "platform/services/social_sdk.h"

namespace td {

class AudioSource;
class PlayerObject;
class PlayerAvatarController;
class GameFinishWindowController;
class MatchNote;

// A plain group of scene objects (the four pawns of a screen position, its tinted pictures).
struct ObjectGroup {
  std::vector<Ref<SceneObject>> objectsArray;
};

// What the turn manager asks of the board besides IMiniGame (GameManager::miniGame). The scene builder
// wires it to the board's components; an empty hook is skipped.
struct BoardLink {
  std::function<void(SceneObject& pawn, int playerIndex)> setPawnPlayerIndex;
  // Takes a pawn of a seat that left off the board (back to base, off its square).
  std::function<void(SceneObject& pawn)> removePawn;
  // Shows (true) or hides the not-interactable cover of a die.
  std::function<void(SceneObject& dice, bool covered)> diceShadow;
  // Applies a released remote throw (50) or move (51). When empty, the board listens to them itself and
  // the turn manager cannot hold them.
  std::function<void(uint8_t code, const match::EventContent& content)> applyRemoteEvent;
  // True while a die rolls or a pawn move is still animating.
  std::function<bool()> busy;
  // Whether some pawn of the seat may move with some throw (1..6) on the board as it stands.
  std::function<bool(int playerIndex)> canEverMove;
  // How far the seat's pawns have come (the sum of their path positions counted from 1; 0 in base).
  std::function<int(int playerIndex)> progress;
};

class GameGUIController : public Component, public RoomServiceListener, public ITurnManager {
 public:
  using Seat = std::shared_ptr<PlayerObject>;

  // ------------------------------------------------------------------ scene data
  std::vector<Ref<SceneObject>> Players;          // avatar panels (PlayerAvatarController)
  std::vector<Ref<SceneObject>> PlayersTimers;    // timer displays (UpdatePlayerTimer)
  std::vector<Ref<SceneObject>> PlayersChatBubbles, PlayersChatBubblesText, PlayersChatBubblesImage;
  std::vector<Ref<SceneObject>> PlayersDices;
  std::vector<Ref<SceneObject>> HomeLockObjects;
  std::vector<Ref<SceneObject>> PlayersAvatarsButton;  // tap areas (Button)
  std::vector<Ref<SceneObject>> diceBackgrounds;       // Image, tinted
  std::vector<ObjectGroup> PlayersPawns, playersPawnsColors, playersPawnsMultiple;
  bool SecondPlayerOnDiagonal = true;
  Color colorRed{250 / 255.0f, 12 / 255.0f, 12 / 255.0f, 1};
  Color colorBlue{0, 86 / 255.0f, 1, 1};
  Color colorYellow{1, 163 / 255.0f, 0, 1};
  Color colorGreen{8 / 255.0f, 174 / 255.0f, 30 / 255.0f, 1};
  Ref<AudioSource> oppoTurnSource, myTurnSource, WinSound;
  Ref<SceneObject> ludoBoard;
  Ref<SceneObject> firstPrizeObject, SecondPrizeObject, firstPrizeText, secondPrizeText;
  Ref<SceneObject> TIPButtonObject, TIPObject;
  Ref<SceneObject> GameFinishWindow;  // carries GameFinishWindowController
  Ref<SceneObject> chatWindow;        // carries ChatWindowController
  Ref<SceneObject> ChatButtonText;    // Text of the chat button
  Ref<MatchNote> note;                // a short line over the match (a lost turn, a padlock's meaning)
  BoardLink board;
  // The local player watches and takes no seat (a device that follows a match of bots, as the simulator's
  // observers do): no stake, no payout, no turn of its own. Set before the component starts.
  bool spectator = false;

  // ------------------------------------------------------------------ seats and turn state
  std::vector<Seat> playerObjects;
  std::vector<std::string> PlayersIDs;
  std::vector<std::string> names;
  std::vector<Picture> avatars;
  std::vector<Picture> emojiSprites;
  std::vector<Ref<SceneObject>> ActivePlayers;  // panels of the positions in use, in turn order from me
  std::string myId;
  int myIndex = 0;
  int currentPlayerIndex = 0;
  int ActivePlayersInRoom = 0;
  int requiredToStart = 0;
  std::vector<Seat> playersFinished;
  bool iFinished = false;
  int64_t firstPlacePrize = 0, secondPlacePrize = 0;
  std::string CurrentPlayerID;

  bool AllPlayersReady() const { return phase_ == match::MatchPhase::Playing || phase_ == match::MatchPhase::Finished; }
  bool FinishWindowActive() const { return phase_ == match::MatchPhase::Finished; }
  match::MatchPhase phase() const { return phase_; }
  // Turns given on this device since the match started (the first turn is 1).
  int turnsGiven() const { return turnsGiven_; }
  // Called in every SetTurn once the new seat holds the turn, before it starts (the simulator records the
  // board here).
  std::function<void()> onTurnGiven;
  // The player-information window and the friend-request dialog belong to the menus' layer; it sets
  // these when it exists in the scene.
  std::function<void(int playerIndex)> onShowPlayerInfo;
  std::function<void(const std::string& senderId, const std::string& senderName)> onFriendRequest;
  Ref<SceneObject> addedFriendWindow;  // the confirmation shown after a friend request, whatever its outcome

  // ------------------------------------------------------------------ lifecycle
  void Awake() override;
  void Start() override;
  // Runs the held remote events whose turn has come: what lets them run (a move ending, the turn passing)
  // is other work, so it needs no frame of its own.
  void Update() override;
  double nextUpdateAt() const override { return kWhenWoken; }
  void OnDestroy() override;

  // ------------------------------------------------------------------ turns
  Routine waitForPlayersToStart();
  void SetTurn();
  void SetMyTurn();
  void SetOpponentTurn();
  void BotTurn();
  void setCurrentPlayerIndex(int current);
  void SendFinishTurn() override;
  void BotDelay();
  int GetCurrentPlayerIndex() const override { return currentPlayerIndex; }
  void PlayMyTurnSound() override;
  std::optional<match::DiceThrown> drawThrow() override;
  // Says on screen why the seat on turn lost its turn.
  void TurnLost(LostTurn why) override;
  // A short line over the match; nothing without a note object.
  void ShowNote(const std::string& line);

  // ------------------------------------------------------------------ dice
  const match::FairDice& dice() const { return dice_; }
  // Each seat's count of every face so far, one line per seat (the result window shows it).
  std::string diceCountsText() const;
  // Called for every throw of another device when it is checked (the simulator counts forged throws).
  std::function<void(int seat, const match::EventContent& content, bool accepted)> onThrowChecked;

  // ------------------------------------------------------------------ timers
  void StartTimer();
  void StopTimers();
  void PauseTimers() override;
  void restartTimer() override;

  // ------------------------------------------------------------------ finishing
  void FinishedGame() override;
  void SetFinishGame(const std::string& id, bool me);
  int GetPlayerPosition(const std::string& id) const;
  void CheckPlayersIfShouldFinishGame();
  bool CheckIfOtherPlayerIsBot();
  void AddBotToListOfWinners();
  void StopAndFinishGame();
  void ShowGameFinishWindow();
  void setPlayerDisconnected(int i);
  void LeaveGame(bool finishWindow);
  void TIPButton();

  // ------------------------------------------------------------------ panels and chat
  void ButtonClick(const std::string& id);
  void ShowHideChatWindow();
  // The player-information window's friend button: asks the backend to add CurrentPlayerID as a friend
  // and tells that player (event 177); a bot gets the confirmation without either.
  void AddFriendButtonClick();
  // Shares a screenshot of the match with ShareScreenShotText and the store page through the platform's
  // share sheet; the file is kScreenshotFile in the data folder.
  void ShareScreenShot();
  static constexpr const char* kScreenshotFile = "match_result.png";
  // A link to the store page on the social network, for a player signed in with it ("LoggedType" is
  // "Facebook"); ShareCallback pays rewardCoinsForShareViaSocial for it at most once.
  void SocialShare();
  // The answer to the share that is under way; an answer with no share under way (a second answer to the
  // same share) is logged and dropped.
  void ShareCallback(const ShareResult& result);
  // Shows a phrase (emojiIndex < 0) or an emoji in the bubble of every seat with that id.
  void showInBubble(const std::string& senderId, const std::string& phrase, int emojiIndex);

  // ------------------------------------------------------------------ room
  // Room events, from the App's RoomService (registered in Awake, removed in OnDestroy).
  void onEvent(uint8_t code, const EventContent& content, int senderActor) override;
  void onPlayerDisconnected(const RoomPlayer& player) override;
  void onPlayerConnected(const RoomPlayer& player) override;
  // A player's connection was lost mid-match / it came back (game_gui_away.cc).
  void onPlayerAway(const RoomPlayer& player) override;
  void onPlayerReturned(const RoomPlayer& player) override;
  // This device's own connection went and came back.
  void onConnectionDropped() override;
  void onRejoinedRoom() override;
  bool isAway(int playerIndex) const { return awaySeats_.count(playerIndex) > 0; }

  // Remote events waiting for their seat's turn (tests and the simulator).
  size_t heldEvents() const { return held_.size(); }
  PlayerAvatarController* panelOf(int playerIndex) const;

 private:
  // Set-up, in the order of the match start.
  void setUpColors();
  void takeStake();
  void buildSeats();
  void placeSeats();
  void showPrizes();
  void countReadySeats();

  void setPhase(match::MatchPhase next);
  RoomService* room() const;
  std::string localNick() const;
  void raise(uint8_t code, const match::EventContent& content);
  bool isActiveOrFinished(int i) const;

  // Remote events.
  bool senderIs(int senderActor, const std::string& id, uint8_t code);
  const std::string& nickOfActor(int actorId);  // valid until the next call
  bool mayRunRemote(const match::RemoteItem& head);
  void runRemote(match::RemoteItem& item);
  void handleTurnOver(int i);
  void dropped(uint8_t code, const std::string& why);

  // Fair dice (game_gui_dice.cc).
  void beginDice();
  void sendDiceOpening();
  void diceProgress();
  void onDiceOpening(uint8_t code, const EventContent& content, int senderActor);
  void onReadyReport(int senderActor);
  void refuseDice(int seat, uint8_t code, const std::string& why);
  void diceSeatLeft(int seat);
  bool checkRemoteThrow(const match::RemoteItem& item);
  // `reveal`: the reveal's digits as sent ("bot" for a bot's throw).
  void logThrow(const match::DiceThrow& t, std::string_view reveal);
  void logDiceFaces();

  void writeRecord(const match::RecordUpdate& update);
  void payLocal(int place);
  bool shareUnderWay_ = false;  // a social share was sent and has not been answered
  bool boardFrozen() const;
  void endFrozenMatch();

  match::MatchPhase phase_ = match::MatchPhase::SettingUp;
  int turnsGiven_ = 0;
  std::map<int, std::string> actorNames_;  // every actor seen in the room, kept after it leaves
  struct EarlyOpening {
    uint8_t code;
    EventContent content;
    int senderActor;
  };
  match::FairDice dice_;
  std::optional<match::DiceChain> myChain_;  // none for a spectator
  bool keySent_ = false;
  bool diceStartLogged_ = false;
  std::vector<EarlyOpening> earlyOpenings_;  // openings that came before the seats were set up
  std::set<int> refusedSeats_;               // seats refused for their dice; their events are dropped
  std::set<int> awaySeats_;                  // seats whose player's connection is lost for now
  match::RemoteTurnQueue held_{[this](const match::RemoteItem& h) { return mayRunRemote(h); }, [this](match::RemoteItem& i) { runRemote(i); }};
};

}  // namespace td
