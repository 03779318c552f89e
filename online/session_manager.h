// SessionManager: the one session manager of a device. It lives on the scene object "PlayFabManager", made
// by the start screen, and survives scene loads. It signs the player in to the backend (guest bound to the
// installation, e-mail account, or social-network account), fetches the realtime token, connects to the
// room service and the chat service, loads the player's data record and opens the menu once the record is
// loaded and the room-service lobby is joined. A lost room-service connection ends the session (switchUser)
// and returns to the start screen, where a new manager is made.
//
// The class is split over several files, one concern each:
//   session_manager.cc      creation, start, per-frame work, room-service progress, session end, showMenu
//   session_login.cc        the sign-in paths, first title login, display name, realtime token
//   session_records.cc      the data record operations
//   session_chat.cc         the chat connection: connect, subscribe, online status, status updates
//   (matchmaking, presence invitations and the friends/leaderboard queries add their own files)
//
// Services come from the App: BackendService, RoomService, ChatService and SocialSdk (App::get). Every
// service answer arrives on the App's thread between frames; answers that arrive after the manager is gone
// are dropped. Secrets — the realtime token, the password, the social access token and the guest
// identifier — never reach the log; the password is kept in the App's CredentialStore, never in Prefs.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online/registration_check.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"
#include "platform/services/chat_service.h"
#include "platform/services/room_service.h"
#include "contract/backend_types.h"
#include "contract/service_result.h"

namespace td {

class BackendService;
class FriendsMenu;
class RoomMatchmaker;

class SessionManager : public Component, public RoomServiceListener, public ChatServiceListener {
 public:
  static constexpr const char* kObjectName = "PlayFabManager";
  // Game version the room and chat services separate players by.
  static constexpr const char* kGameVersion = "1.0_com.tumbledash.mobile";
  static constexpr const char* kInvitationsChannel = "invitationsChannel";
  // Prefs keys of the session and the CredentialStore key of the e-mail account's password.
  static constexpr const char* kUniqueIdentifierKey = "unique_identifier";
  static constexpr const char* kEmailAccountKey = "email_account";
  static constexpr const char* kPasswordKey = "password";
  static constexpr const char* kLoggedTypeKey = "LoggedType";

  // =========================================================================== session state
  std::string myPlayerId;   // backend player id: also the nick name in rooms and the chat user id
  std::string authToken;   // realtime-service token of this session; secret, never logged
  bool isInMaster = false; // connected to the room service
  bool isInLobby = false;  // in its lobby
  Ref<SceneObject> fbManager;              // the object "FacebookManager" (social sign-in front), if any
  Ref<FriendsMenu> friendsMenu;
  std::vector<Picture> avatarSprites;      // copy of StaticGameVariablesController::avatars
  ChatService* chatClient = nullptr;       // the session's chat connection (also GameManager::chatClient)

  // =========================================================================== screen objects
  // Set by the start screen's builder. loginCanvas and registerCanvas are the e-mail login and registration
  // dialogs; signInCanvas is the choice of sign-in ways that the loading screen replaces.
  Ref<InputField> loginEmail, loginPassword;
  Ref<Text> loginInvalidEmailorPassword;
  Ref<SceneObject> loginCanvas;
  Ref<InputField> registerEmail, registerPassword, registerNickname;
  Ref<Text> registerInvalidInput;
  Ref<SceneObject> registerCanvas;
  Ref<InputField> resetPasswordEmail;
  Ref<Text> resetPasswordInformationText;
  Ref<SceneObject> signInCanvas, splashCanvas, menuCanvas;
  RegistrationField registerInvalidField = RegistrationField::None;  // named by the shown refusal
  Ref<Text> registerInvalidFieldText;  // under registerInvalidInput (its child): what is wrong with that field
  Ref<Text> playerName;
  Ref<Image> playerAvatar;

  // The friends menu listens here for presence changes (status, user id) while it exists.
  Event<int, const std::string&> friendStatusUpdated;

  // =========================================================================== lifecycle
  // Applies the room-service settings, sets the backend title, listens to room events, survives scene loads
  // and provides the App's record writer (PlayerDataWriter) when there is none.
  void Awake() override;
  // Long background timeout, registration in GameManager, finds its partners by name.
  void Start() override;
  // Lets the chat client do its work. The clients' arrivals are posted to the App, so it needs no frame of
  // its own.
  void Update() override;
  double nextUpdateAt() const override { return kWhenWoken; }
  // Stops listening to the room service and ends the chat connection of this session.
  void OnDestroy() override;

  // =========================================================================== sign-in (session_login.cc)
  void Login();                     // guest login with the installation's identifier
  void LoginWithEmailAccount();     // stored credentials when "email_account" is set, else the typed ones
  void RegisterNewAccountWithID();  // registration form
  void resetPassword();             // recovery e-mail
  // The change handler of every field of the three forms (the start screen's builder binds it): a refusal
  // shown under a form goes once the text is edited into valid text (a field the registration checks
  // named), or at any edit (a refusal of the backend, which names no field).
  void formTextChanged();
  void LoginWithSocialNetwork();         // the social network's current access token
  void LinkSocialAccount();       // links the social account to the signed-in account

  void CheckIfFirstTitleLogin(const std::string& playerId, bool social);
  // Sets the backend display name to myPlayerId. A refused request is sent again after a delay that doubles
  // from kDisplayNameFirstRetry up to kDisplayNameMaxRetry seconds.
  void updateDisplayName();
  void GetRoomServiceToken();
  void OnRoomServiceAuthenticationSuccess(const std::string& token);
  // The sign-in of this session made again with what it holds (the installation's identifier, the stored
  // e-mail account, the social network's current token), for a backend binding whose new connection
  // starts without a session (BackendService::setSignInAgain). False when there is nothing to sign in with.
  bool signInAgain();
  static constexpr float kDisplayNameFirstRetry = 1.0f;
  static constexpr float kDisplayNameMaxRetry = 60.0f;

  // =========================================================================== session (session_manager.cc)
  // Ends the session: removes this manager, the social front and the connection-lost dialog, clears the
  // player's picture and the social login flag, resets GameManager and loads "LoginSplash".
  void switchUser();
  void DisconnectFromRoomService();
  void showMenu();
  // Waits until the room service's lobby is joined, checking every kMenuPollSeconds, then loads the menu.
  Routine loadSceneMenu();
  static constexpr float kMenuPollSeconds = 0.1f;

  // RoomServiceListener (session part; matchmaking adds its own handlers)
  void onConnectedToMaster() override;
  void onJoinedLobby() override;
  void onLeftLobby() override;
  void onDisconnected(DisconnectCause cause) override;

  // =========================================================================== data record (session_records.cc)
  void setInitNewAccountData(bool social);
  // Coins += count (negative for purchases); the result is kept within the 32-bit range. The three
  // operations that add to a stored value are refused (and logged) while the record is not loaded.
  void addCoinsRequest(int count);
  // Appends the pack's item (';' '\'' index '\'') to "Chats" / "Emoji".
  void updateBoughtChats(int index);
  void UpdateBoughtEmojis(int index);
  // Loads the local player's record into GameManager::myPlayerData, then opens the menu (loadSceneMenu).
  void getPlayerDataRequest();
  void UpdatePlayerLeaderboard();

  // =========================================================================== chat (session_chat.cc)
  // A new connection of the session's chat client, authenticated with myPlayerId and authToken.
  void connectToChat();
  // ChatServiceListener
  void onConnected() override;
  void onSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override;
  void onStatusUpdate(const std::string& user, int status, bool gotMessage, const std::string& message) override;
  void onDisconnected() override;
  // A chat connection that drops again before it got online is retried after a delay that doubles from
  // kChatRetryFirst up to kChatRetryMax seconds; the first drop after being online reconnects at once.
  static constexpr float kChatRetryFirst = 1.0f;
  static constexpr float kChatRetryMax = 30.0f;

  // =========================================================================== matchmaking
  // (rooms, bots and the start of a match; presence invitations; friends and leaderboard queries)
  // Declared here and defined in their own files by the work that adds them.

  // --- friends and leaderboard queries, invitations (session_social.cc)
  // Reads the friends list, registers the friends with the chat service for their presence (unregistering
  // the ones of the last reading) and hands the rows to the friends menu, then each friend's name as its
  // record arrives.
  void GetBackendFriends();
  // Reads the coins leaderboard (the top rows and the local player's own position) into the friends menu.
  void GetLeaderboards();
  // Sends the private-room invitation "INVITE_TO_PLAY_PRIVATE;<name>;<tail>" to `userId`; the friends menu
  // passes "<stake>;<room code>" as the tail.
  void challengeFriend(const std::string& userId, const std::string& tail);
  static constexpr const char* kInvitationMarker = "INVITE_TO_PLAY_PRIVATE";
  // ChatServiceListener: an invitation from another player opens the menu's invitation dialog.
  void onPrivateMessage(const std::string& sender, const std::string& message, const std::string& channel) override;

  // --- rooms, bots and the start of a match (session_matchmaking.cc). The work is done by this manager's
  // RoomMatchmaker (online/room_matchmaker.h), made on first use; its timers ("StartGameWithBots", ...) and
  // routines run on this component, and the room events below are forwarded to it.
  RoomMatchmaker& matchmaking();
  void JoinRoomAndStartGame();
  void CreatePrivateRoom();
  int GetFirstFreeSlot();
  void WaitForNewPlayer();
  void StartGame();
  void LoadGameScene();
  // RoomServiceListener (matchmaking part)
  void onCreatedRoom() override;
  void onJoinedRoom() override;
  void onCreateRoomFailed(RoomErrorCode code, const std::string& message) override;
  void onJoinRoomFailed(RoomErrorCode code, const std::string& message) override;
  void onRandomJoinFailed(RoomErrorCode code, const std::string& message) override;
  void onLeftRoom() override;
  void onPlayerConnected(const RoomPlayer& player) override;
  void onPlayerDisconnected(const RoomPlayer& player) override;
  void onMasterClientSwitched(const RoomPlayer& newMaster) override;
  void onRoomPropertiesChanged(const Properties& customProperties) override;
  void onEvent(uint8_t code, const EventContent& content, int senderId) override;

 private:
  BackendService* backend() const;
  RoomService* room() const;
  // The loading screen in place of the sign-in choices.
  void showLoadingCanvas();
  // The shared success steps of the e-mail login and the registration: remember the account.
  void rememberEmailAccount(const std::string& email, const std::string& password);
  void forgetEmailAccount();
  // Writes `changes` to the local player's record through the App's record writer.
  void writeRecord(const std::map<std::string, std::string>& changes);
  void showConnectionLostDialog();
  bool recordLoadedFor(const char* operation);
  void sendDisplayName();
  // How this session signed in; offered to the backend binding for signing in again.
  enum class SignInWay { None, Guest, Email, Social };
  void signedInWith(SignInWay way);

  // Wraps a service callback so that it does nothing once this manager is gone.
  template <class F>
  auto guarded(F f);

  SignInWay signedInWith_ = SignInWay::None;
  int displayNameFailures_ = 0;
  int chatFailuresInARow_ = 0;
  bool chatOnline_ = false;  // the current chat connection reached the online status
  RoutineId menuRoutine_ = 0;
  std::shared_ptr<RoomMatchmaker> matchmaker_;  // matchmaking; shared_ptr: complete only in its own file
};

template <class F>
auto SessionManager::guarded(F f) {
  Ref<SessionManager> self(this);
  return [self, f = std::move(f)](auto&&... args) {
    if (!self) return;
    f(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace td
