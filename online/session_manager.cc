// SessionManager: creation, start, per-frame work, room-service progress and the end of the session.
#include "online/session_manager.h"

#include "core/game_manager.h"
#include "core/static_game_variables_controller.h"
#include "core/static_strings.h"
#include "online/connection_lost_controller.h"
#include "online/player_data_writer.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"

namespace td {

// Carries the session from the start screen to its end and decides when the menu may open. Awake
// applies the room settings and starts listening before any login can connect. The room callbacks
// then raise isInMaster and isInLobby, which loadSceneMenu polls, while Update drives the chat
// client. A lost room connection leads to switchUser, which requests this object's destruction,
// and OnDestroy then detaches it from the services that outlive it.
BackendService* SessionManager::backend() const { return app().get<BackendService>(); }
RoomService* SessionManager::room() const { return app().get<RoomService>(); }

void SessionManager::Awake() {
  if (RoomService* rooms = room()) {
    RoomServiceSettings settings;
    settings.cloudHosting = true;
    settings.fixedRegion = "eu";
    settings.transport = "udp";
    settings.appId = StaticStrings::RoomServiceAppId();
    settings.chatAppId = StaticStrings::ChatServiceAppId();
    rooms->applySettings(settings);
    rooms->addListener(this);
  } else {
    app().log().error("SessionManager: no room service on this device");
  }
  if (BackendService* b = backend()) b->setTitleId(StaticStrings::BackendTitleId());
  else app().log().error("SessionManager: no backend service on this device");
  ensurePlayerDataWriter(app());
  // The start screen's scene is replaced by the menu, and the manager with its connections has to
  // outlast that.
  app().scenes().DontDestroyOnLoad(gameObject());
}

void SessionManager::Start() {
  if (RoomService* rooms = room()) rooms->setBackgroundTimeout(StaticStrings::roomDisconnectTimeoutLong);
  GameManager& gm = GameManager::Instance();
  // Lets other code reach the session through GameManager.
  gm.sessionManager = this;
  fbManager = app().scenes().FindIncludingInactive("FacebookManager");
  friendsMenu = gm.friendsMenu;
  if (auto* statics = StaticGameVariablesController::Find()) avatarSprites = statics->avatars;
}

void SessionManager::Update() {
  if (chatClient) chatClient->service();
}

void SessionManager::OnDestroy() {
  // The room service outlives this manager and would otherwise keep calling a listener that is
  // gone.
  if (RoomService* rooms = room()) rooms->removeListener(this);
  // A later session signs in by its own start screen.
  if (BackendService* b = backend(); b && signedInWith_ != SignInWay::None) b->setSignInAgain(nullptr);
  // The chat client belongs to the App and outlives this manager: it must not call back into it, and the
  // player is no longer signed in, so the connection of this session ends here.
  if (chatClient && chatClient->listener() == this) {
    // The listener goes first: a disconnect reported to this object would run the chat's
    // onDisconnected, which connects again.
    chatClient->setListener(nullptr);
    chatClient->disconnect();
  }
  GameManager& gm = GameManager::Instance();
  // Cleared only if it is still this session's client, so one set by somebody else stays.
  if (gm.chatClient == chatClient) gm.chatClient = nullptr;
  chatClient = nullptr;
}

// ------------------------------------------------------------------------------------- room-service progress

void SessionManager::onConnectedToMaster() {
  isInMaster = true;
  app().log().info("Connected to master");
  // The lobby is the second half of what loadSceneMenu waits for, so it is joined as soon as the
  // connection stands.
  if (RoomService* rooms = room()) rooms->joinLobby();
}

void SessionManager::onJoinedLobby() {
  app().log().info("Joined lobby");
  isInLobby = true;
}

void SessionManager::onLeftLobby() {
  // With both flags down, a waiting loadSceneMenu goes on polling until connection and lobby have
  // been reported again.
  isInMaster = false;
  isInLobby = false;
}

// The cause is not looked at: every reported disconnect ends the session.
void SessionManager::onDisconnected(DisconnectCause) { switchUser(); }

Routine SessionManager::loadSceneMenu() {
  for (;;) {
    // Waits before the first test too, so the menu opens one interval after the call at the
    // earliest.
    co_await WaitForSeconds{kMenuPollSeconds};
    if (isInMaster && isInLobby) {
      app().scenes().LoadScene("MenuScene");
      co_return;
    }
  }
}

// ------------------------------------------------------------------------------------- end of the session

void SessionManager::switchUser() {
  if (gameObject().destroyRequested()) return;  // already ending
  GameManager& gm = GameManager::Instance();
  // The rest of this method still runs on this object after the request. A second call, for
  // example from a disconnect reported meanwhile, stops at the test above.
  SceneObject::Destroy(&gameObject());
  if (SceneObject* social = app().scenes().FindIncludingInactive("FacebookManager")) SceneObject::Destroy(social);
  if (gm.connectionLost) gm.connectionLost->destroy();
  gm.avatarMy = nullptr;
  gm.logged = false;
  // Comes before the scene load, so the start screen begins without the last player's data.
  gm.resetAllData();
  app().scenes().LoadScene("LoginSplash");
}

void SessionManager::DisconnectFromRoomService() {
  if (RoomService* rooms = room()) rooms->disconnect();
}

void SessionManager::showMenu() {
  GameManager& gm = GameManager::Instance();
  if (menuCanvas) menuCanvas->SetActive(true);
  if (playerName) playerName->text = gm.nameMy;
  // Without a loaded picture the image keeps the sprite it has.
  if (playerAvatar && gm.avatarMy) playerAvatar->sprite = gm.avatarMy;
  if (splashCanvas) splashCanvas->SetActive(false);
}

// ------------------------------------------------------------------------------------- small shared steps

void SessionManager::showLoadingCanvas() {
  if (signInCanvas) signInCanvas->SetActive(false);
  if (splashCanvas) splashCanvas->SetActive(true);
}

void SessionManager::showConnectionLostDialog() {
  GameManager& gm = GameManager::Instance();
  if (gm.connectionLost) gm.connectionLost->showDialog();
  else app().log().error("SessionManager: no connection-lost dialog to show");
}

void SessionManager::writeRecord(const std::map<std::string, std::string>& changes) {
  // The scope lasts until the method returns, so UpdateUserData runs inside it.
  App::Scope scope(app());
  UpdateUserData(changes);
}

}  // namespace td
