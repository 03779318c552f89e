// GameManager: the one shared state object of a device. Menus, the session manager, the matchmaking screen,
// the turn manager and the board hand each other through it: the local player's profile and record, the
// match being set up, matchmaking progress, the seats of the running match and whose turn it is, the bot
// dice and delays every device shares, and references to long-lived components and screen objects that
// register themselves when they start.
//
// One instance per App (device), made on first use of Instance() and kept until the App ends; several
// devices in one process each have their own. Main thread only; no locking.
//
// Registered references are Refs: one to an object of an unloaded scene reads as empty until its owner
// starts again and registers anew.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/game_enums.h"
#include "core/game_forward.h"
#include "core/mini_game.h"
#include "core/my_player_data.h"
#include "platform/engine/component.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class PlayerObject;

class GameManager {
 public:
  // The current App's instance, made with the initial values below on the first call.
  static GameManager& Instance();

  GameManager() = default;  // for App::instance; use Instance()
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  // Ends everything of one match or room: the scene-start guard, the ready and present counts, the
  // opponent-left flag, offline mode, and the opponent lists (new lists of three empty entries). Leaves the
  // profile, mode, type, stake and seats alone.
  void resetAllData();

  static constexpr int kOpponentSlots = 3;

  // --- match being set up
  MyGameMode mode = MyGameMode::Classic;
  MyGameType type = MyGameType::TwoPlayer;
  int payoutCoins = 15000000;          // stake of the table in coins
  int requiredPlayers = 4;             // seats of the match
  bool offlineMode = false;            // chosen in the main menu; cleared when going back to the menu
  bool roomOwner = false;              // the local player created the room (or plays offline)
  bool JoinedByID = false;             // private room entered by its code
  bool inviteFriendActivated = false;  // the table list is shown for challenging a friend
  int tableNumber = 0;                 // table last chosen
  std::string invitationID;            // room invitation being handled
  std::string privateRoomID;           // code of the private room the local player created; empty = none
  // Scene loaded for the match. Every path that starts a match sets it to "GameScene" first; until then it
  // keeps this initial name, which no scene has.
  std::string GameScene = "SoccerScene";
  bool gameSceneStarted = false;  // the match scene was asked for (guards against a second request)

  // --- matchmaking progress
  int currentPlayersCount = 0;  // players in the room
  int readyPlayersCount = 1;    // seats ready in the match scene; the local one counts from the start
  int firstPlayerInGame = 0;    // player index of the seat that throws first
  // By matchmaking slot: backend player ids (a bot's contains "_BOT"), display names, pictures.
  std::vector<std::string> opponentsIDs = std::vector<std::string>(kOpponentSlots);
  std::vector<std::string> opponentsNames = std::vector<std::string>(kOpponentSlots);
  std::vector<Picture> opponentsAvatars = std::vector<Picture>(kOpponentSlots);
  Picture avatarOpponent;             // opponent picture last loaded
  bool opponentDisconnected = false;  // an opponent left while the match was being formed

  // --- running match
  // Seats of the running match; the position is the seat's player index, equal on every device.
  std::vector<std::shared_ptr<PlayerObject>> playerObjects;
  std::shared_ptr<PlayerObject> currentPlayer;  // seat on turn
  int myPlayerIndex = 0;
  Ref<IMiniGame> miniGame;                     // board controller; registers itself when it wakes
  bool needToKillOpponentToEnterHome = false;  // Master and Quick
  bool diceShot = false;                       // the local player has moved for the current throw
  float playerTime = 20;                       // seconds per turn; also the base of bot delays
  std::vector<int> botDiceValues;              // drawn once per match, the same on every device
  std::vector<float> botDelays;                // bot think times, drawn with the dice values

  // --- local player's profile
  MyPlayerData myPlayerData;  // no record until loaded after login
  std::string nameMy;
  Picture avatarMy;
  Picture socialAvatar;
  std::string avatarMyUrl;  // address of the social picture
  std::string socialIdMy;
  bool logged = false;                                    // social-network login flag
  bool LinkFbAccount = false;                             // a social sign-in is meant to link the current account
  std::vector<std::string> friendsIDForStatus;            // friends whose presence is followed
  std::vector<std::vector<std::string>> friendsStatuses;  // presence entries: [user id, status]

  // --- registered by their owners when they start
  Ref<SessionManager> sessionManager;
  Ref<SignInFront> signInFront;
  Ref<FriendsMenu> friendsMenu;
  Ref<InitMenuScript> initMenuScript;
  Ref<ControlAvatars> controlAvatars;
  Ref<AdsController> adsController;
  Ref<InterstitialAdsControllerScript> interstitialAds;
  Ref<AdController> adsScript;
  Ref<ConnectionLostController> connectionLost;
  // The session's chat connection, owned by the App's services; null until the session connects.
  ChatService* chatClient = nullptr;
  // Screen objects.
  Ref<SceneObject> matchPlayerObject;
  Ref<SceneObject> backButtonMatchPlayers;
  Ref<SceneObject> myAvatarGameObject;
  Ref<SceneObject> myNameGameObject;
  Ref<SceneObject> SocialInviteFriendsButton;
  Ref<SceneObject> SocialLinkButton;
  Ref<SceneObject> dialog;
  Ref<SceneObject> invitationDialog;
  Ref<SceneObject> friendButtonMenu;
  Ref<SceneObject> smallMenu;
  Ref<SceneObject> reconnectingWindow;
};

}  // namespace td
